// The student's score report outside the suite: the printed page as text, or
// one CSV row per score file for a spreadsheet. Each routine works on the
// score file just read (scores) and graded (the tallies of score/analysis).
#pragma once

#include <string>

// The printed report, line for line, each line ending in a line feed; the
// name as the suite's screens show it.
std::string report_page();

// The student's name (without its line end) as the suite's screens show it:
// each byte as its glyph of the PC character set, in UTF-8. A control
// character in an edited or damaged file shows as its symbol (ESC as an
// arrow), never reaching a terminal or a spreadsheet as a control.
std::string name_as_shown();

// Text from outside the score file (a folder's name) with every control
// character, C1 ones and bytes that are not UTF-8 among them, replaced by
// U+FFFD: safe on a terminal and in a spreadsheet.
std::string printable(const std::string &text);

// The CSV header line and the row of the score file just read from folder
// (as the command line gave it), each ending in CR LF.
std::string csv_header();
std::string csv_row(const std::string &folder);

// One field as CSV carries it: in double quotes (each quote doubled) when it
// holds a comma, a quote, a line end or a blank at either end; a text that
// begins like a spreadsheet formula is led by an apostrophe.
std::string csv_field(const std::string &text);
