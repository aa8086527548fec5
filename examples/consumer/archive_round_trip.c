/* A small program on the installed libraries: it writes a text file into the
 * folder given (default "."), makes the archive round_trip.zip of it with the
 * compression library, lists the archive and extracts it again into
 * round_trip_out/ with the decompression library, and checks the text.
 * Exit status 0 when the text came back unchanged. */
#include <stdio.h>
#include <string.h>

#include <torvik32.h>
#include <untorvik32.h>

static const char text[] = "A line that goes into an archive and comes back out of it.\n";
static int listed = 0;

/* One listed entry is archive|folder|name|size|... */
static int16_t on_untorvik_message(int32_t library, int32_t kind, const char *message) {
  (void)library;
  if (kind == TORVIK_MSG_ENTRY_LISTED) {
    ++listed;
    printf("listed: %s\n", message);
  }
  return TORVIK_REPLY_CONTINUE;
}

static int write_text(const char *path) {
  FILE *file = fopen(path, "wb");
  if (!file) return 0;
  int ok = fwrite(text, 1, sizeof text - 1, file) == sizeof text - 1;
  return fclose(file) == 0 && ok;
}

static int text_is_back(const char *path) {
  char back[sizeof text];
  FILE *file = fopen(path, "rb");
  if (!file) return 0;
  size_t n = fread(back, 1, sizeof back, file);
  fclose(file);
  return n == sizeof text - 1 && memcmp(back, text, n) == 0;
}

int main(int argc, char **argv) {
  char source[4096], archive[4096], out[4096], extracted[4096];
  const char *folder = argc > 1 ? argv[1] : ".";
  snprintf(source, sizeof source, "%s/note.txt", folder);
  snprintf(archive, sizeof archive, "%s/round_trip.zip", folder);
  snprintf(out, sizeof out, "%s/round_trip_out", folder);
  snprintf(extracted, sizeof extracted, "%s/note.txt", out);

  int16_t major = 0, minor = 0;
  Torvik_GetVersion(&major, &minor);
  printf("torvik32 %d.%d\n", major, minor);
  if (!write_text(source)) return 1;

  /* Make the archive: reset, set the options one call each, run. */
  Torvik_Initialise();
  Torvik_ArchiveName(archive);
  Torvik_Include(source);
  Torvik_SaveStructure(TORVIK_STRUCTURE_NAME_ONLY);
  Torvik_SetCompressionLevel(TORVIK_LEVEL_MAXIMUM);
  if (Torvik() != 1 || Torvik_GetLastError() != 0) {
    fprintf(stderr, "making the archive failed: error %d\n", Torvik_GetLastError());
    return 1;
  }

  /* List it, then extract it. */
  Untorvik_Initialise();
  Untorvik_InstallCallback(on_untorvik_message);
  Untorvik_ArchiveName(archive);
  Untorvik_View(1);
  Untorvik();
  if (listed != 1) return 1;

  /* The library makes the destination folder when it is missing. */
  Untorvik_Initialise();
  Untorvik_ArchiveName(archive);
  Untorvik_ExtractTo(out);
  Untorvik();
  if (Untorvik_GetLastError() != 0 || !text_is_back(extracted)) {
    fprintf(stderr, "extracting the archive failed: error %d\n", Untorvik_GetLastError());
    return 1;
  }
  printf("round trip ok\n");
  return 0;
}
