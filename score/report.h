// The student's score report outside the suite: the printed page as text, or
// one CSV row per score file for a spreadsheet. Each routine works on the
// score file just read (scores) and graded (the tallies of score/analysis).
#pragma once

#include <string>

// What is wrong with the score file just read, as the end of the sentence
// "the file is damaged: ...", or "" when it is whole. The programs take a
// damaged file as it is; a report made from one would show figures the
// student never earned.
std::string score_file_damage();

// The printed report, line for line, each line ending in a line feed.
std::string report_page();

// The CSV header line and the row of the score file just read, each with its
// line feed.
std::string csv_header();
std::string csv_row();

// One field as CSV carries it: in double quotes (each quote doubled) when it
// holds a comma, a quote, a line end or a blank at either end; a text that
// begins like a spreadsheet formula is led by an apostrophe.
std::string csv_field(const std::string &text);
