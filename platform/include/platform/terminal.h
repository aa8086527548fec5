// The standard streams of a command and the terminals behind them: whether a
// person can be asked, and how wide a line may be before it wraps.
#pragma once

namespace platform {

enum class StandardStream { input, output, error };

// True when the stream is connected to a terminal.
bool is_terminal(StandardStream stream);

// The width in columns of the terminal on the stream; 0 when it is not a
// terminal or does not say.
int terminal_columns(StandardStream stream);

}  // namespace platform
