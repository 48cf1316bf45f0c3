// Text where selvane-render meets the system: the command line, file names,
// the lines it writes to a console, and the console's width. The program holds
// all of its text as UTF-8. Windows keeps its own in UTF-16 and offers the
// older byte calls only through a code page, which loses every character
// outside it (a Japanese folder name under code page 1252), so there the
// text is converted at these crossings and the wide calls are used.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace selvane {

#ifdef _WIN32
using TNativeChar = wchar_t;
#else
using TNativeChar = char;
#endif

// The program's arguments after its name, as UTF-8: on Windows from the
// arguments the C runtime took from the UTF-16 command line; elsewhere as
// given.
std::vector<std::string> ArgumentsOf(int argc, const TNativeChar* const* argv);

// A path for the file system calls from a name as the program holds it, and
// the name of a path as the program would show it.
std::filesystem::path PathOf(const std::string& name);
std::string NameOf(const std::filesystem::path& path);

// The path a directory's name stands for, for making it: a Windows name
// relative to the current directory of a drive ("C:frames") is made whole,
// as the system would resolve it. Elsewhere, and for any other name, the
// name's own path.
std::filesystem::path PathToMake(const std::string& name);

// Writes text to standard error as a reader of it sees text: to a Windows
// console as its characters, elsewhere (a terminal, a file, a pipe) as the
// UTF-8 bytes.
void WriteToStandardError(std::string_view text);

// The width of the terminal or console that fd writes to, in columns, or 0
// when fd is not one or its width cannot be told.
int TerminalColumns(int fd);

}  // namespace selvane
