// Reading figures' data out of the content sources (UTF-8 text): the lines of a
// file, the cells of a table drawn with box characters, the numbers in them.
#pragma once

#include <cstdio>

#include <string>
#include <vector>

// The lines of a file, without their line ends; false (error set) when the file
// cannot be read.
bool read_lines(const std::string &path, std::vector<std::string> &lines, std::string &error);
std::string trimmed(const std::string &s);
// n with at least two digits, as the content files are numbered ("q07.txt").
inline std::string two_digits(int n)
{
    char buf[16];
    snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}
// The cells of a table row drawn with box characters ("│ 6 │ 37.6 │"), trimmed;
// none when the line is no such row.
std::vector<std::string> table_cells(const std::string &line);
// A cell holding one number ("37.6", "14,500").
bool cell_number(const std::string &cell, double &value);
// The numbers of cells[from..]; false unless every one of them is a number.
bool all_numbers(const std::vector<std::string> &cells, size_t from, std::vector<double> &values);
// The rows of the table titled title ("Table 1"): the cells of each row from its
// title line (the title alone, or followed by ":" or by blanks and the title of
// a table beside it; else the first line that holds the title) to the table's
// bottom border (a line that starts, after blanks, with "└"). None when there
// is no such title.
std::vector<std::vector<std::string>> table_rows(const std::vector<std::string> &lines, const std::string &title);
// The lines joined with single blanks and every run of blanks made one: a
// sentence that a line end breaks reads as one.
std::string joined_text(const std::vector<std::string> &lines);
