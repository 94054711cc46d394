// Save lines: escaping of free-text fields, reading tokens and numbers, the shared line
// writer, and the short date-and-time text that names campaigns.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct Game;

// SaveFile value while a writer collects its lines in memory (SaveFileText) for one whole
// replace of the file; any value of 0 or more is an open text file handle.
inline constexpr int kSaveFileCollect = -2;

// "%" "|" CR LF as "%25" "%7C" "%0D" "%0A"; nothing else changes.
std::string scr_SaveEncode(std::string_view value);
// The same, appended to `out`.
void saveEncodeAppend(std::string& out, std::string_view value);
std::string scr_SaveEncode(double value);
// The four escapes back; any other percent sequence stays as it is.
std::string scr_SaveDecode(std::string_view text);
// Token n (0 = the tag) exactly as stored, "" when the line has fewer than n separators.
std::string scr_SaveToken(std::string_view line, int n);
// Token n as a decimal number (optional "-", digits, optional fraction); 0 for an empty
// token and for one that is not such a number.
double scr_SaveNumber(std::string_view line, int n);
// Appends the text and one line break to the current writer's SaveFile.
void scr_SaveWriteLine(Game& g, std::string_view text);
// "MM-DD-YY|hh:mm" of a calendar date-time counted in days.
std::string scr_FormatSaveTimestamp(double dateTime);

// Reads a whole token as a decimal number (optional "-", digits, optional fraction); false
// for an empty token or any other text.
bool saveParseNumber(std::string_view token, double& out);

// A number in the save number form: whole values as plain digits, others with up to
// nine decimals and no trailing zeros.
std::string saveNumberText(double value);
// The same, appended to `out`.
void saveNumberAppend(std::string& out, double value);
// saveNumberAppend of the value as a double, without the double's tests for whole numbers.
void saveIntegerAppend(std::string& out, int64_t value);
// "|" and each value, as saveIntegerAppend writes it.
void saveFieldsAppend(std::string& out, std::span<const uint32_t> values);
