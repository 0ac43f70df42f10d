#include "source_text.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

bool read_lines(const std::string &path, std::vector<std::string> &lines, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the '\n', so a CRLF file would leave '\r' behind the last cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

std::string trimmed(const std::string &s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::vector<std::string> table_cells(const std::string &line)
{
    static const std::string bar = "\xE2\x94\x82";  // │ in UTF-8
    std::vector<std::string> parts;
    size_t at = 0, next;
    while ((next = line.find(bar, at)) != std::string::npos) {
        parts.push_back(line.substr(at, next - at));
        at = next + bar.size();
    }
    parts.push_back(line.substr(at));
    // What lies outside the outer bars is no cell: "│ 6 │ 37.6 │" gives four parts and two cells,
    // a single bar two parts and none.
    if (parts.size() < 3) return {};
    std::vector<std::string> cells;
    for (size_t i = 1; i + 1 < parts.size(); i++) cells.push_back(trimmed(parts[i]));
    return cells;
}

bool cell_number(const std::string &cell, double &value)
{
    std::string digits;
    for (char ch : cell)
        if (ch != ',') digits += ch;
    // strtod alone would also take leading blanks, signs and "inf".
    if (digits.empty() || !(isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.')) return false;
    char *end;
    value = strtod(digits.c_str(), &end);
    return *end == '\0';
}

bool all_numbers(const std::vector<std::string> &cells, size_t from, std::vector<double> &values)
{
    values.clear();
    for (size_t i = from; i < cells.size(); i++) {
        double v;
        if (!cell_number(cells[i], v)) return false;
        values.push_back(v);
    }
    // False too when from is past the last cell.
    return !values.empty();
}

std::vector<std::vector<std::string>> table_rows(const std::vector<std::string> &lines, const std::string &title)
{
    std::vector<std::vector<std::string>> rows;
    // The title line: the title alone, or followed by ":" or by blanks and the
    // title of the table beside it. The text may name a table before it ("Table
    // 1 lists ..."); a title that is nowhere alone is taken from the first line
    // that holds it.
    auto title_line = [&](const std::string &line) {
        std::string t = trimmed(line);
        if (t.compare(0, title.size(), title) != 0) return false;
        std::string rest = t.substr(title.size());
        return rest.empty() || rest[0] == ':' || rest.compare(0, 2, "  ") == 0;
    };
    size_t i = 0;
    while (i < lines.size() && !title_line(lines[i])) i++;
    if (i == lines.size())
        for (i = 0; i < lines.size() && lines[i].find(title) == std::string::npos;) i++;
    for (i++; i < lines.size(); i++) {
        std::string t = trimmed(lines[i]);
        if (t.compare(0, 3, "\xE2\x94\x94") == 0) break;  // └
        std::vector<std::string> cells = table_cells(lines[i]);
        if (!cells.empty()) rows.push_back(cells);
    }
    return rows;
}

std::string joined_text(const std::vector<std::string> &lines)
{
    // A blank is added only after a non-blank, which also drops leading ones.
    std::string out;
    for (const std::string &line : lines)
        for (char c : line + " ")
            if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}
