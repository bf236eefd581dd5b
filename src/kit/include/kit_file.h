// kit_file.h - the kit's file layer.
//
// Paths are code page 932 byte strings relative to the working directory with
// forward slashes; they are converted to UTF-8 before the file system sees
// them. Archives (.DXA) are not supported: files are always read from disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include "kit_types.h"

FileHandle OpenReadFile(const char* path, int async);   // non-zero handle, or 0 when it cannot be opened; async is ignored
long long QueryFileSize(const char* path);              // size in bytes, or -1 when it cannot be opened
long long ReadFileBytes(FileHandle file, void* buffer, long long size);  // bytes read (0 at the end), -1 for a bad handle
int SeekReadFile(FileHandle file, long long offset);   // absolute position; -1 for a bad handle
int CloseReadFile(FileHandle file);                     // 0, or -1 for a bad handle

// Makes the folder that holds the game's content the working folder, so that
// relative paths resolve however the program was started (build/vorlix from
// the repository's root, from build/, a desktop launcher). `content` lists
// `count` files the game cannot do without, as relative paths
// ("data/image/TitleLogo.png"). The working folder is kept when it holds
// them all; otherwise the program's own folder is taken when it holds more
// of them, so a data/ folder of other files (the repository's sources) never
// stands in for the game's. 0 when the folder taken holds them all; -1, after
// saying on stderr where it looked, when neither does. Call it before
// anything opens a relative path.
int FindDataFolder(const char* const* content, int count);

// Reads a whole file into out; 0 on success, -1 when it cannot be read.
int ReadWholeFile(const char* path, std::string& out);

// Code page 932 to UTF-8 (the file system's encoding). Bytes that are not valid
// CP932 are replaced so the result is always valid UTF-8; empty when memory
// runs out.
std::string ConvertCp932ToUtf8(const char* text);
std::string ConvertUtf8ToCp932(const char* text);

// Text that came from a file (a name, a path, a table's field, a reason that
// quotes them) as a line on a terminal may show it, so that no file can move
// the cursor, clear the screen, set the window's title or split a message in
// two. Well-formed UTF-8 passes as it is, so Japanese text stays readable.
// Each byte of a control character (U+0000 to U+001F, DEL, U+0080 to
// U+009F), each byte that begins no well-formed UTF-8 character (Shift-JIS,
// a cut or overlong sequence), and the backslash and the double quote become
// \xNN (upper-case hex): a shown backslash always begins an escape, and a
// quoted text ends at its own closing quote. At most maxBytes bytes of text
// are shown, cut between characters and followed by "..."; empty when memory
// runs out.
std::string MakePrintableText(std::string_view text, size_t maxBytes = std::string_view::npos);
