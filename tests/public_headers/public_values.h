/* The named values of the public headers as a C translation unit sees them:
 * one row per name, with its name as text. */
#ifndef PUBLIC_VALUES_H
#define PUBLIC_VALUES_H

#ifdef __cplusplus
extern "C" {
#endif

struct PublicValue {
  const char *name;
  long value;
};

extern const struct PublicValue public_values[];
extern const int public_value_count;

#ifdef __cplusplus
}
#endif

#endif /* PUBLIC_VALUES_H */
