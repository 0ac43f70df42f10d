#include "skill_figures.h"

#include "source_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>

namespace {

// Halves go away from zero: 57.5 becomes 58.
int rounded(double v) { return static_cast<int>(std::lround(v)); }


// A ring of radius r about (cx, cy), one pixel wide.
void ring(picture &p, double cx, double cy, double r, int colour)
{
    for (int y = static_cast<int>(cy - r) - 2; y <= cy + r + 2; y++)
        for (int x = static_cast<int>(cx - r) - 2; x <= cx + r + 2; x++) {
            // The band is closed below and open above, so rings of radius r and r - 1 meet without
            // a gap or a shared pixel. The stem cells use such a pair for a thicker outline.
            double d = std::hypot(x - cx, y - cy);
            if (d >= r - 0.5 && d < r + 0.5) set_pixel(p, x, y, colour);
        }
}

void disc(picture &p, double cx, double cy, double r, int colour)
{
    for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; y++)
        for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; x++)
            if (std::hypot(x - cx, y - cy) <= r) set_pixel(p, x, y, colour);
}

// A line from (x0, y0) to (x1, y1) with an arrowhead at (x1, y1).
void arrow(picture &p, double x0, double y0, double x1, double y1, int colour)
{
    draw_line(p, rounded(x0), rounded(y0), rounded(x1), rounded(y1), colour);
    // The two barbs start at the tip and point back along the line, half a radian to either side
    // of it, six pixels long.
    double a = std::atan2(y1 - y0, x1 - x0);
    for (double side : {-1.0, 1.0}) {
        double b = a + M_PI + side * 0.5;
        draw_line(p, rounded(x1), rounded(y1), rounded(x1 + 6 * std::cos(b)), rounded(y1 + 6 * std::sin(b)), colour);
    }
}

// A curve through one point a pixel column, drawn two pixels wide.
template <typename F>
void curve(picture &p, int x_from, int x_to, F y_at, int colour)
{
    // Each column is joined to the one before, so a steep stretch has no holes. The first column
    // is joined to itself, and nothing is drawn when x_to is less than x_from.
    int px = x_from, py = rounded(y_at(x_from));
    for (int x = x_from; x <= x_to; x++) {
        int y = rounded(y_at(x));
        draw_line(p, px, py, x, y, colour, 2, 1);
        px = x, py = y;
    }
}

// Text in the 8x8 font in a cell of the label grid (row, column), where the
// labels leave room for it.
void cell_text(picture &p, int row, int column, const char *text)
{
    draw_text(p, 8 * column, 8 * row, text, WHITE);
}

}  // namespace

// ---- figure 1 -------------------------------------------------------------------

namespace {

// All in pixels. CELL_GAP is the space between a label and the circle beside it.
constexpr double STEM_RADIUS = 11, BLOOD_RADIUS = 8, CELL_GAP = 2;

// A cell's name is its kind ("STEM"), with a digit after it where a diagram
// holds two cells of that kind ("STEM1", "STEM2").
bool cell_name(std::string word, blood_cell_kind &kind)
{
    if (word.size() > 1 && isdigit(static_cast<unsigned char>(word.back()))) word.pop_back();
    if (word == "STEM") return kind = STEM_CELL, true;
    if (word == "RBC") return kind = RED_CELL, true;
    if (word == "G") return kind = GRANULOCYTE, true;
    if (word == "L") return kind = LYMPHOCYTE, true;
    return false;
}

// G and L share the label "WBC", so the label alone can't tell them apart; match_cell_labels
// settles it by the order in which the choice names them.
const char *label_of(blood_cell_kind kind) { return kind == STEM_CELL ? "STEM" : kind == RED_CELL ? "RBC" : "WBC"; }

// Rows and columns count 8-pixel text cells, so the quarters meet at y = 88 and x = 160.
bool top_quarter(int row) { return row < 11; }
bool left_quarter(int column) { return column < 20; }

double radius_of(blood_cell_kind kind) { return kind == STEM_CELL ? STEM_RADIUS : BLOOD_RADIUS; }

}  // namespace

namespace {

// The arrows of a choice's words, "P -> Q" or "the arrow from P to Q crossed by
// an X", joined by commas and "and"; the cells in the order first named.
bool read_cell_arrows(const std::string &name, const std::string &description, cell_diagram &diagram,
                      std::vector<blood_cell_kind> &named, std::string &error)
{
    std::vector<std::string> names;  // of the cells in named
    std::string text = description;
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    std::vector<std::string> clauses;
    static const std::regex separator(",? and |, ");
    for (std::sregex_token_iterator i(text.begin(), text.end(), separator, -1), end; i != end; ++i)
        clauses.push_back(trimmed(*i));
    static const std::regex plain("(\\S+) -> (\\S+)");
    static const std::regex crossed("the arrow from (\\S+) to (\\S+) crossed by an X");
    auto index_of = [&](const std::string &word, int &index) {
        blood_cell_kind kind;
        if (!cell_name(word, kind)) {
            error = name + ": \"" + word + "\" is no cell (STEM, RBC, G or L)";
            return false;
        }
        auto at = std::find(names.begin(), names.end(), word);
        index = static_cast<int>(at - names.begin());
        if (at == names.end()) names.push_back(word), named.push_back(kind);
        return true;
    };
    for (const std::string &clause : clauses) {
        std::smatch m;
        bool is_crossed = std::regex_match(clause, m, crossed);
        if (!is_crossed && !std::regex_match(clause, m, plain)) {
            error = name + ": can't read \"" + clause +
                    "\" (write \"P -> Q\" or \"the arrow from P to Q crossed by an X\")";
            return false;
        }
        cell_arrow a;
        if (!index_of(m[1], a.from) || !index_of(m[2], a.to)) return false;
        a.crossed = is_crossed;
        diagram.arrows.push_back(a);
    }
    if (diagram.arrows.empty()) {
        error = name + ": no arrows";
        return false;
    }
    return true;
}

// Each named cell takes the first free label of its kind in the diagram's
// quarter of the picture, in reading order; every label there names a cell.
bool match_cell_labels(char letter, const std::string &name, const std::vector<blood_cell_kind> &named,
                       cell_diagram &diagram, std::string &error)
{
    graph_label_set set = skill_graph_labels(1);
    const std::string mark = std::string(1, letter) + ")";
    const graph_label *letter_label = nullptr;
    for (int i = 0; i < set.count; i++)
        if (mark == set.labels[i].text) letter_label = &set.labels[i];
    if (!letter_label) {
        error = name + ": the figure has no label \"" + mark + "\"";
        return false;
    }
    std::vector<const graph_label *> labels;
    auto take_quarter = [&](const graph_label &l) {
        if (top_quarter(l.row) == top_quarter(letter_label->row) &&
            left_quarter(l.column) == left_quarter(letter_label->column) && &l != letter_label)
            labels.push_back(&l);
    };
    for (int i = 0; i < set.count; i++) take_quarter(set.labels[i]);
    for (const graph_label &l : cell_figure_labels) take_quarter(l);
    std::sort(labels.begin(), labels.end(), [](const graph_label *a, const graph_label *b) {
        return a->row != b->row ? a->row < b->row : a->column < b->column;
    });
    std::vector<bool> taken(labels.size(), false);
    for (blood_cell_kind kind : named) {
        size_t i = 0;
        while (i < labels.size() && (taken[i] || strcmp(labels[i]->text, label_of(kind)) != 0)) i++;
        if (i == labels.size()) {
            error = name + ": the figure has no " + label_of(kind) + " label left for cell " +
                    (kind == GRANULOCYTE  ? "G"
                     : kind == LYMPHOCYTE ? "L"
                                          : label_of(kind));
            return false;
        }
        taken[i] = true;
        diagram.cells.push_back({kind, labels[i]->row, labels[i]->column, 0, 0, radius_of(kind)});
    }
    for (size_t i = 0; i < labels.size(); i++)
        if (!taken[i]) {
            error = name + ": the label " + labels[i]->text + " at row " + std::to_string(labels[i]->row) +
                    ", column " + std::to_string(labels[i]->column) + " names no cell of the choice";
            return false;
        }
    return true;
}

// Each circle under its label; cells hanging under labels of one row share
// a centre line. The lower of two labels in the same columns has its cell
// above it, between the two.
void place_cell_circles(cell_diagram &diagram)
{
    for (blood_cell &c : diagram.cells) {
        int length = static_cast<int>(strlen(label_of(c.kind)));
        // A label of n characters covers 8n pixels, and the half pixel gives the true middle.
        // "RBC" at column 5 covers x = 40 to 63, with its centre at 51.5.
        c.cx = 8 * c.label_column + 4 * length - 0.5;
        bool above = false;
        for (const blood_cell &o : diagram.cells)
            if (&o != &c && o.label_row < c.label_row && o.label_column == c.label_column) above = true;
        // The circle's lowest point lies CELL_GAP above the top of the label, which leaves the
        // space under the upper label to the two cells.
        if (above) {
            c.cy = 8 * c.label_row - CELL_GAP - c.r;
            continue;
        }
        // The largest radius in the row sets the line for all cells hanging from it. With a stem
        // cell beside a blood cell r is 11, and both centres lie 21 pixels below the top of the
        // label row.
        double r = 0;
        for (const blood_cell &o : diagram.cells)
            if (o.label_row == c.label_row) r = std::max(r, o.r);
        c.cy = 8 * c.label_row + 8 + CELL_GAP + r;
    }
}

}  // namespace

// The three steps depend on each other: reading the arrows fixes the order of the cells, matching
// creates them with their labels, and only then can the circles be placed. On failure the diagram
// may be partly filled and error says why.
bool lay_out_cell_diagram(char letter, const std::string &description, cell_diagram &diagram, std::string &error)
{
    diagram = cell_diagram{};
    diagram.letter = letter;
    const std::string name = std::string("diagram ") + letter;
    std::vector<blood_cell_kind> named;  // in the order first named
    if (!read_cell_arrows(name, description, diagram, named, error) ||
        !match_cell_labels(letter, name, named, diagram, error))
        return false;
    place_cell_circles(diagram);
    return true;
}

const char *const cell_diagram_words[CELL_DIAGRAMS] = {
    "STEM -> G and STEM -> L",  // Scientist 1: one stem cell makes both
    "L -> STEM",                // the wrong way round
    "STEM -> RBC",              // neither G nor L
    // Scientist 2: a myeloid stem cell makes G and cannot make L; a lymphoid
    // stem cell of its own makes L and cannot make G
    "STEM1 -> G, the arrow from STEM1 to L crossed by an X, STEM2 -> L, and the arrow from STEM2 to G crossed by an "
    "X",
};

const graph_label cell_figure_labels[CELL_FIGURE_LABELS] = {
    {21, 27, "STEM"},  // diagram D's second stem cell, under the first
};

bool figure_cell_diagrams(cell_diagram diagrams[CELL_DIAGRAMS], std::string &error)
{
    for (int d = 0; d < CELL_DIAGRAMS; d++)
        if (!lay_out_cell_diagram("ABCD"[d], cell_diagram_words[d], diagrams[d], error)) return false;
    return true;
}

void draw_cell_diagrams(picture &p, const cell_diagram diagrams[CELL_DIAGRAMS])
{
    for (const graph_label &l : cell_figure_labels) cell_text(p, l.row, l.column, l.text);
    for (int d = 0; d < CELL_DIAGRAMS; d++) {
        const cell_diagram &g = diagrams[d];
        for (const blood_cell &c : g.cells) {
            switch (c.kind) {
                case STEM_CELL:
                    ring(p, c.cx, c.cy, c.r, CYAN);
                    ring(p, c.cx, c.cy, c.r - 1, CYAN);
                    disc(p, c.cx, c.cy, 4, MAGENTA);
                    break;
                case RED_CELL:
                    // seen from above, a disc thinner in the middle than at its rim
                    disc(p, c.cx, c.cy, c.r, MAGENTA);
                    disc(p, c.cx, c.cy, 3.5, BLACK);
                    break;
                default: {
                    ring(p, c.cx, c.cy, c.r, WHITE);
                    const char letter[2] = {c.kind == GRANULOCYTE ? 'G' : 'L', 0};
                    draw_text(p, rounded(c.cx - 3.5), rounded(c.cy - 3), letter, CYAN);
                }
            }
        }
        for (const cell_arrow &a : g.arrows) {
            const blood_cell &from = g.cells[static_cast<size_t>(a.from)], &to = g.cells[static_cast<size_t>(a.to)];
            double dx = to.cx - from.cx, dy = to.cy - from.cy, length = std::hypot(dx, dy);
            double ux = dx / length, uy = dy / length;
            double start = from.r + 2, end = length - to.r - 2;
            arrow(p, from.cx + ux * start, from.cy + uy * start, from.cx + ux * end, from.cy + uy * end, WHITE);
            if (a.crossed) {
                double mx = from.cx + ux * (start + end) / 2, my = from.cy + uy * (start + end) / 2;
                draw_line(p, rounded(mx - 5), rounded(my - 5), rounded(mx + 4), rounded(my + 5), MAGENTA, 2, 1);
                draw_line(p, rounded(mx - 5), rounded(my + 5), rounded(mx + 4), rounded(my - 5), MAGENTA, 2, 1);
            }
        }
    }
}

// ---- figure 2 -------------------------------------------------------------------

bool read_decay_table(const std::string &passage_path, decay_table &table, std::string &error)
{
    std::vector<std::string> lines;
    if (!read_lines(passage_path, lines, error)) return false;
    table = decay_table{};
    for (const std::vector<std::string> &row : table_rows(lines, "Table 1")) {
        std::vector<double> values;
        if (row.size() < 3 || !all_numbers(row, 1, values)) continue;
        if (row[0].rfind("Time", 0) == 0) table.days = values;
        if (row[0].rfind("Remaining", 0) == 0) table.remaining = values;
    }
    if (table.days.size() != table.remaining.size()) {
        error = passage_path + ": Table 1 has " + std::to_string(table.days.size()) + " times (days) but " +
                std::to_string(table.remaining.size()) + " values of the percent remaining";
        return false;
    }
    for (const char *title : {"Table 1", "Table 2"})
        for (const std::vector<std::string> &row : table_rows(lines, title))
            if (row.size() >= 2 && row[0] == "Iodine-131") table.half_life = strtod(row[1].c_str(), nullptr);
    return true;
}

double decay_remaining(double half_life, double day) { return 100 * std::exp2(-day / half_life); }

// Five pixels a day from x = 72, so day 32 is at 232. The curve in draw_iodine_decay divides by
// the same 5 to get back to days.
double decay_day_x(double day) { return 72 + 5 * day; }
// Pixel rows count downwards, hence the minus: 0% is at 151, 50% at 90 and 100% at 29.
double decay_percent_y(double percent) { return 151 - 1.22 * percent; }

void draw_iodine_decay(picture &p, const decay_table &table, double half_life)
{
    const int x0 = rounded(decay_day_x(0)), y0 = rounded(decay_percent_y(0));
    // Axes: 0 to 104% and 0 to 33 days, ticks inside the axes (the labels stand
    // right up against them outside).
    draw_line(p, x0, rounded(decay_percent_y(104)), x0, y0, WHITE);
    draw_line(p, x0, y0, rounded(decay_day_x(33)), y0, WHITE);
    // Ticks every 10% and every 2 days, longer at the labelled 50% and 100% and
    // at every 8 days.
    for (int percent = 10; percent <= 100; percent += 10) {
        int y = rounded(decay_percent_y(percent));
        draw_line(p, x0 + 1, y, x0 + (percent % 50 ? 3 : 5), y, WHITE);
    }
    for (int day = 2; day <= 32; day += 2) {
        int x = rounded(decay_day_x(day));
        draw_line(p, x, y0 - (day % 8 ? 3 : 5), x, y0 - 1, WHITE);
    }
    // The scale's 0 at the corner, level with the axis, and the unit under the
    // axis title ("Amount" / "Remaining").
    draw_text(p, x0 - 10, y0 - 3, "0", WHITE);
    graph_label_set labels = skill_graph_labels(2);
    for (int i = 0; i < labels.count; i++)
        if (!strcmp(labels.labels[i].text, "Remaining")) cell_text(p, labels.labels[i].row + 1, labels.labels[i].column, "(%)");
    // The first half-life: from 50% across to the curve and down to its day.
    int x_half = rounded(decay_day_x(half_life)), y_half = rounded(decay_percent_y(50));
    draw_line(p, x0 + 6, y_half, x_half - 3, y_half, MAGENTA, 1, 1, 1, 2);
    draw_line(p, x_half, y_half + 3, x_half, y0 - 6, MAGENTA, 1, 1, 1, 2);
    // The curve to day 32, and the values of Table 1 on it.
    curve(
        p, x0, rounded(decay_day_x(32)),
        [&](int x) { return decay_percent_y(decay_remaining(half_life, (x - decay_day_x(0)) / 5)); }, CYAN);
    for (size_t i = 0; i < table.days.size(); i++) {
        if (table.days[i] <= 0) continue;  // on the axis, against the "100"
        int x = rounded(decay_day_x(table.days[i])), y = rounded(decay_percent_y(table.remaining[i]));
        fill_rect(p, x - 1, y - 1, x + 1, y + 1, WHITE);
    }
}

// ---- figure 3 -------------------------------------------------------------------

const char pv_letters[PV_GRAPHS + 1] = "FGHJ";

bool read_pv_table(const std::string &passage_path, pv_table &table, std::string &error)
{
    std::vector<std::string> lines;
    if (!read_lines(passage_path, lines, error)) return false;
    table = pv_table{};
    bool volume_first = true;
    for (const std::vector<std::string> &row : table_rows(lines, "Table 1")) {
        std::vector<double> values;
        // Two cells that aren't both numbers are taken as a heading, which settles the order of
        // the columns for the rows after it. Under "Pressure", "Volume" the row 2, 5 is stored as
        // volume 5 and pressure 2.
        if (row.size() == 2 && !all_numbers(row, 0, values)) {
            volume_first = row[0].find("Volume") != std::string::npos;
            continue;
        }
        if (row.size() != 2 || !all_numbers(row, 0, values)) continue;
        table.volume.push_back(values[volume_first ? 0 : 1]);
        table.pressure.push_back(values[volume_first ? 1 : 0]);
    }
    if (table.volume.size() < 3) {
        error = passage_path + ": no Table 1 of volume and pressure";
        return false;
    }
    return true;
}

// Least squares for a line through the origin: k is the sum of u * P over the sum of u * u. The
// points (2, 5) and (5, 2) give 2.9 / 0.29 = 10. No volume may be zero, as each one divides 1.
double fit_boyle_constant(const pv_table &table)
{
    double a = 0, b = 0;  // P = k u with u = 1/V
    for (size_t i = 0; i < table.volume.size(); i++) {
        double u = 1 / table.volume[i];
        a += u * table.pressure[i];
        b += u * u;
    }
    return a / b;
}

// The four candidate graphs by index: a rising line, a constant, a falling line and the hyperbola
// k / V. Returns false, leaving pressure alone, for an unknown graph or where the hyperbola would
// go above 10, the top of the scale. The small tolerance keeps the point at exactly 10 from being
// lost to rounding.
bool pv_pressure(int graph, double k, double volume, double &pressure)
{
    switch (graph) {
        case 0:
            pressure = volume;
            return true;
        case 1:
            pressure = 5;
            return true;
        case 2:
            pressure = 10 - volume;
            return true;
        case 3:
            if (volume < k / 10 - 1e-9) return false;
            pressure = k / volume;
            return true;
    }
    return false;
}

// The graphs stand two by two: the remainder picks the column, 120 pixels apart, and the quotient
// the row, 80 pixels apart. In graph 3 volume 5 is at x = 227.5 and pressure 5 at y = 127.
double pv_x(int graph, double volume) { return 79 + 120 * (graph % 2) + 5.7 * volume; }
double pv_y(int graph, double pressure) { return 67 + 80 * (graph / 2) - 4 * pressure; }

void draw_pv_graphs(picture &p, double k)
{
    for (int g = 0; g < PV_GRAPHS; g++) {
        const int x0 = rounded(pv_x(g, 0)), y0 = rounded(pv_y(g, 0));
        draw_line(p, x0, rounded(pv_y(g, 10.7)), x0, y0, WHITE);
        draw_line(p, x0, y0, rounded(pv_x(g, 10.7)), y0, WHITE);
        // The ticks reach out to their numbers, which then read as the scale
        // and not as part of the axis title "P" beside them.
        for (int v : {5, 10}) {
            int y = rounded(pv_y(g, v)), x = rounded(pv_x(g, v));
            draw_line(p, x0 - 6, y, x0 - 1, y, WHITE);
            draw_line(p, x, y0 + 1, x, y0 + 3, WHITE);
        }
        double first = g == 3 ? k / 10 : 0;
        int x_from = static_cast<int>(std::ceil(pv_x(g, first) - 1e-9));
        int x_to = rounded(pv_x(g, 10));
        curve(
            p, x_from, x_to,
            [&](int x) {
                double pressure = 0;
                pv_pressure(g, k, std::max(first, (x - pv_x(g, 0)) / 5.7), pressure);
                return pv_y(g, pressure);
            },
            CYAN);
    }
    // The units: "(atm)" under each "P  5", "(L)" after each "V".
    graph_label_set labels = skill_graph_labels(3);
    for (int i = 0; i < labels.count; i++) {
        const graph_label &l = labels.labels[i];
        if (!strcmp(l.text, "P  5")) cell_text(p, l.row + 1, l.column - 2, "(atm)");
        if (!strcmp(l.text, "V")) cell_text(p, l.row, l.column + 2, "(L)");
    }
}

// ---- figure 4 -------------------------------------------------------------------

bool read_flight_table(const std::string &passage_path, flight_table &table, std::string &error)
{
    std::vector<std::string> lines;
    if (!read_lines(passage_path, lines, error)) return false;
    table = flight_table{};
    for (const std::vector<std::string> &row : table_rows(lines, "Table 1")) {
        std::vector<double> values;
        if ((row.size() != 3 && row.size() != 4) || !all_numbers(row, 0, values)) continue;
        table.minutes.push_back(values[0]);
        table.velocity.push_back(values[1]);
        table.altitude.push_back(values[2]);
        if (values.size() == 4) table.fuel.push_back(values[3]);
    }
    if (table.minutes.size() < 3 || (!table.fuel.empty() && table.fuel.size() != table.minutes.size())) {
        error = passage_path + ": no Table 1 of time, velocity and altitude (and fuel left in every row or none)";
        return false;
    }
    for (const std::vector<std::string> &row : table_rows(lines, "Table 2")) {
        std::vector<double> values;
        if (row.size() != 2 || !all_numbers(row, 0, values)) continue;
        table.gravity_altitude.push_back(values[0]);
        table.gravity.push_back(values[1]);
    }
    std::string text = joined_text(lines);
    std::smatch m;
    if (std::regex_search(text, m, std::regex("a mass of ([0-9]+) kg, of which ([0-9]+) kg was fuel"))) {
        table.launch_mass = std::stod(m[1]);
        table.launch_fuel = std::stod(m[2]);
    }
    if (std::regex_search(text, m, std::regex("shut off at ([0-9.]+) minutes"))) table.burn_end = std::stod(m[1]);
    if (std::regex_search(text, m, std::regex("the ([0-9]+) kg of fuel still left"))) table.reserve = std::stod(m[1]);
    if (std::regex_search(text, m, std::regex("from 0 to ([0-9]+) minutes"))) table.span = std::stod(m[1]);
    if (table.launch_fuel <= 0 || table.launch_mass <= table.launch_fuel) {
        error = passage_path + ": no launch mass and fuel (\"a mass of N kg, of which F kg was fuel\")";
        return false;
    }
    if (table.burn_end <= 0 || table.reserve < 0 || table.reserve >= table.launch_fuel) {
        error = passage_path + ": no end of the burn (\"shut off at T minutes\") and fuel left then (\"the R kg of fuel "
                               "still left\", less than at launch)";
        return false;
    }
    if (table.span <= 5) {
        error = passage_path + ": no span of the time axes (\"from 0 to N minutes\") beyond 5 minutes";
        return false;
    }
    return true;
}

// Gravity falls with the square of the distance from the centre: at an altitude of one radius it
// is a quarter of the surface value.
double moon_gravity(double altitude_km)
{
    double r = MOON_RADIUS_KM / (MOON_RADIUS_KM + altitude_km);
    return MOON_SURFACE_GRAVITY * r * r;
}

flight_state simulate_flight(const rocket_model &m, double minutes)
{
    // Velocity and altitude (in meters) by fourth-order Runge-Kutta, in steps
    // of half a second that end exactly at the end of the burn: each step lies
    // wholly inside the burn or wholly after it.
    const double burn_end = m.burn_end * 60, end = minutes * 60;
    double v = 0, h = 0, t = 0;
    while (t < end - 1e-9) {
        double step = std::min(0.5, end - t);
        // Fixed for the whole step, so the four stages below agree on whether the engine runs. If
        // the burn ends at 100.2 s, the step from 100.0 is cut to 0.2 and the next one starts
        // without thrust.
        bool burning = t < burn_end - 1e-9;
        if (burning) step = std::min(step, burn_end - t);
        auto acceleration = [&](double time, double altitude_m) {
            double a = -moon_gravity(altitude_m / 1000);
            // Thrust is the mass burnt per second times the exhaust speed, divided by the mass
            // still left at that time. As fuel burns the rocket gets lighter and this term grows.
            if (burning) a += m.burn_rate * m.exhaust_speed / (m.launch_mass - m.burn_rate * time);
            return a;
        };
        // Velocity and altitude advance together, as gravity depends on the altitude: each stage
        // uses the slopes of the stage before, and the two middle stages count double.
        double k1v = acceleration(t, h), k1h = v;
        double k2v = acceleration(t + step / 2, h + k1h * step / 2), k2h = v + k1v * step / 2;
        double k3v = acceleration(t + step / 2, h + k2h * step / 2), k3h = v + k2v * step / 2;
        double k4v = acceleration(t + step, h + k3h * step), k4h = v + k3v * step;
        v += step * (k1v + 2 * k2v + 2 * k3v + k4v) / 6;
        h += step * (k1h + 2 * k2h + 2 * k3h + k4h) / 6;
        t += step;
    }
    // Altitude goes back to kilometers. Fuel falls only until the end of the burn, and for a time
    // of 0 the loop doesn't run and the launch state comes back.
    return {v, h / 1000, m.fuel - m.burn_rate * std::min(end, burn_end)};
}

rocket_model fit_rocket(const flight_table &table)
{
    rocket_model m{};
    m.launch_mass = table.launch_mass;
    m.fuel = table.launch_fuel;
    m.burn_end = table.burn_end;
    m.burn_rate = (table.launch_fuel - table.reserve) / (60 * table.burn_end);
    // The exhaust speed: a golden-section search of the squared misses.
    auto misses = [&](double exhaust) {
        rocket_model trial = m;
        trial.exhaust_speed = exhaust;
        double sum = 0;
        for (size_t i = 0; i < table.minutes.size(); i++) {
            double d = simulate_flight(trial, table.minutes[i]).velocity - table.velocity[i];
            sum += d * d;
        }
        return sum;
    };
    double lo = 100, hi = 10000, g = (std::sqrt(5) - 1) / 2;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo), fa = misses(a), fb = misses(b);
    while (hi - lo > 0.01) {
        if (fa < fb)
            hi = b, b = a, fb = fa, a = hi - g * (hi - lo), fa = misses(a);
        else
            lo = a, a = b, fa = fb, b = lo + g * (hi - lo), fb = misses(b);
    }
    m.exhaust_speed = (lo + hi) / 2;
    return m;
}

// The 5-minute mark has a fixed place in each panel, 96 pixels from the next, and time spreads out
// from there. The scale is 10 pixels a minute, or less when a long span would carry the last panel
// past the right margin; all panels share it.
double flight_x(int panel, double minutes, double span)
{
    const double five = 107.5 + 96 * (FLIGHT_PANELS - 1);
    double per_minute = std::min(10.0, (CGA_WIDTH - 1 - FLIGHT_RIGHT_MARGIN - five) / (span - 5));
    return 107.5 + 96 * panel + (minutes - 5) * per_minute;
}

// Rounds up to 1, 2, 4, 5, 8 or 10 times a power of ten, so that the full and the half value print
// as short numbers: 1730 becomes 2000. Needs a positive value, since it takes a logarithm.
double flight_scale(double largest)
{
    double power = std::pow(10, std::floor(std::log10(largest)));
    for (double step : {1.0, 2.0, 4.0, 5.0, 8.0, 10.0})
        if (step * power >= largest - 1e-9) return step * power;
    return 10 * power;
}
// The full value stands 80 pixels above the axis at y = 110. With full = 1 the value is simply a
// fraction of the height, which is how the axes and ticks use it.
double flight_y(double value, double full) { return 110 - 80 * value / full; }

void draw_flight_panels(picture &p, const rocket_model &m, double span)
{
    // Each panel's full value: its largest over the span (the fuel at launch).
    std::vector<flight_state> states;
    const int x_first = rounded(flight_x(0, 0, span)), x_last = rounded(flight_x(0, span, span));
    for (int x = x_first; x <= x_last; x++)
        states.push_back(simulate_flight(m, (x - flight_x(0, 0, span)) / (flight_x(0, 1, span) - flight_x(0, 0, span))));
    double full[FLIGHT_PANELS] = {};
    for (const flight_state &s : states) {
        full[0] = std::max(full[0], s.velocity);
        full[1] = std::max(full[1], s.altitude);
        full[2] = std::max(full[2], s.fuel);
    }
    for (double &f : full) f = flight_scale(f);
    for (int panel = 0; panel < FLIGHT_PANELS; panel++) {
        const int x0 = rounded(flight_x(panel, 0, span)), x1 = rounded(flight_x(panel, span, span));
        const int y0 = rounded(flight_y(0, 1));
        draw_line(p, x0, rounded(flight_y(1.04, 1)), x0, y0, WHITE);
        draw_line(p, x0, y0, x1, y0, WHITE);
        // The mark at 5 minutes, and a dotted line up the panel at the end of the burn.
        int x5 = rounded(flight_x(panel, 5, span)), x_burn = rounded(flight_x(panel, m.burn_end, span));
        draw_line(p, x5, y0 - 3, x5, y0 + 1, WHITE);
        for (int minute = 1; minute <= span; minute++) {
            int x = rounded(flight_x(panel, minute, span));
            if (minute != 5) draw_line(p, x, y0 - 2, x, y0 - 1, WHITE);
        }
        draw_line(p, x_burn, rounded(flight_y(1.04, 1)), x_burn, y0 - 5, MAGENTA, 1, 1, 1, 2);
        // The scale: a tick every eighth of the full value, so that values
        // between the numbers can be read; the numbers at the half and the full
        // value, right up against the axis (the panel's unit is in the passage).
        for (int eighth = 1; eighth <= 8; eighth++) {
            int y = rounded(flight_y(eighth / 8.0, 1));
            draw_line(p, x0 - 2, y, x0 - 1, y, WHITE);
            if (eighth % 4) continue;
            char number[16];
            snprintf(number, sizeof number, "%g", eighth / 8.0 * full[panel]);
            draw_text(p, x0 - 3 - 8 * static_cast<int>(strlen(number)), y - 3, number, WHITE);
        }
        curve(
            p, x0, x1,
            [&](int x) {
                const flight_state &s = states[static_cast<size_t>(x - x0)];
                double value = panel == 0 ? s.velocity : panel == 1 ? s.altitude : s.fuel;
                return std::min(flight_y(value, full[panel]), static_cast<double>(y0 - 1));
            },
            CYAN);
    }
}

// ---- figure 5 -------------------------------------------------------------------

bool read_glucose_table(const std::string &passage_path, glucose_table &table, std::string &error)
{
    std::vector<std::string> lines;
    if (!read_lines(passage_path, lines, error)) return false;
    table = glucose_table{};
    for (const std::vector<std::string> &row : table_rows(lines, "Table 1")) {
        std::vector<double> values;
        // Until the temperatures are known, a row is only tested as the heading. All cells after
        // the first must be a number followed by " K"; the first that isn't ends the loop, which
        // leaves kelvins too short for the check below.
        if (table.temperatures.empty()) {
            std::vector<double> kelvins;
            for (size_t i = 1; i < row.size(); i++) {
                size_t k = row[i].find(" K");
                double t;
                if (k == std::string::npos || k + 2 != row[i].size() || !cell_number(row[i].substr(0, k), t)) break;
                kelvins.push_back(t);
            }
            if (row.size() > 1 && kelvins.size() == row.size() - 1) {
                table.temperatures = kelvins;
                table.yields.assign(kelvins.size(), {});
            }
            continue;
        }
        if (row.size() != table.temperatures.size() + 1 || !all_numbers(row, 0, values)) continue;
        table.minutes.push_back(values[0]);
        // values[0] is the time, so the yield for temperature t is one further on. Each list in
        // yields stays parallel to minutes.
        for (size_t t = 0; t < table.temperatures.size(); t++) table.yields[t].push_back(values[t + 1]);
    }
    if (table.temperatures.empty() || table.minutes.size() < 4) {
        error = passage_path + ": no Table 1 of reaction time and the glucose yield at each temperature (\"425 K\")";
        return false;
    }
    // A temperature that Table 2 doesn't give keeps 0, and this is not an error.
    table.surviving.assign(table.temperatures.size(), 0);
    // 0 means the "with catalyst" heading has not been seen yet, since the first column holds the
    // temperature.
    size_t column = 0;
    for (const std::vector<std::string> &row : table_rows(lines, "Table 2")) {
        for (size_t i = 0; i < row.size(); i++)
            if (row[i] == "with catalyst") column = i;
        std::vector<double> values;
        if (column == 0 || row.size() <= column || !all_numbers(row, 0, values)) continue;
        for (size_t t = 0; t < table.temperatures.size(); t++)
            if (table.temperatures[t] == values[0]) table.surviving[t] = values[column];
    }
    return true;
}

// The middle substance of two first-order reactions in a row, in percent of the starting amount:
// made at rate k1 and used up at rate k2. With k1 = 0.1 and k2 = 0.05 it stands at 47.7 after 10
// minutes. Equal rates would give 0 / 0, so k2 is then moved by one part in a million.
double glucose_yield(const consecutive_model &m, double minutes)
{
    if (minutes <= 0) return 0;
    double k2 = std::fabs(m.k2 - m.k1) < 1e-9 * m.k1 ? m.k1 * (1 + 1e-6) : m.k2;
    return 100 * m.k1 / (k2 - m.k1) * (std::exp(-m.k1 * minutes) - std::exp(-k2 * minutes));
}

double surviving_rate(double percent_after_10_minutes)
{
    return percent_after_10_minutes > 0 ? -std::log(percent_after_10_minutes / 100) / 10 : 0;
}

consecutive_model fit_consecutive(const std::vector<double> &minutes, const std::vector<double> &yields, double k2)
{
    const bool held = k2 > 0;
    auto squares = [&](double l1, double l2) {
        consecutive_model m{std::pow(10, l1), held ? k2 : std::pow(10, l2)};
        double sum = 0;
        for (size_t i = 0; i < minutes.size(); i++) {
            double d = glucose_yield(m, minutes[i]) - yields[i];
            sum += d * d;
        }
        return sum;
    };
    // A coarse grid over the logarithms of the two rates, then ever smaller
    // steps around the best point.
    double best_1 = 0, best_2 = held ? std::log10(k2) : 0, best = HUGE_VAL;
    for (double l1 = -4; l1 <= 0; l1 += 0.05)
        for (double l2 = held ? best_2 : -4; l2 <= (held ? best_2 : 0); l2 += 0.05) {
            double s = squares(l1, l2);
            if (s < best) best = s, best_1 = l1, best_2 = l2;
        }
    for (double step = 0.025; step > 1e-7;) {
        double next_1 = best_1, next_2 = best_2;
        for (int i = -1; i <= 1; i++)
            for (int j = held ? 0 : -1; j <= (held ? 0 : 1); j++) {
                double s = squares(best_1 + i * step, best_2 + j * step);
                if (s < best) best = s, next_1 = best_1 + i * step, next_2 = best_2 + j * step;
            }
        if (next_1 == best_1 && next_2 == best_2) step /= 2;
        best_1 = next_1, best_2 = next_2;
    }
    return {std::pow(10, best_1), held ? k2 : std::pow(10, best_2)};
}

double model_peak_minutes(const consecutive_model &m)
{
    if (std::fabs(m.k2 - m.k1) < 1e-12) return 1 / m.k1;
    return std::log(m.k2 / m.k1) / (m.k2 - m.k1);
}

// Four pixels a minute, which the curves below divide out again; 50 minutes is at x = 256.
double glucose_x(double minutes) { return 56 + 4 * minutes; }
double glucose_y(double percent) { return 147 - 2.4 * percent; }

void draw_glucose_yield(picture &p, const std::vector<consecutive_model> &models)
{
    const int x0 = rounded(glucose_x(0)), y0 = rounded(glucose_y(0));
    draw_line(p, x0, rounded(glucose_y(52)), x0, y0, WHITE);
    draw_line(p, x0, y0, rounded(glucose_x(52)), y0, WHITE);
    for (int percent = 5; percent <= 50; percent += 5) {
        int y = rounded(glucose_y(percent));
        // Tens get the longer tick of four pixels, the fives between them two.
        draw_line(p, x0 - (percent % 10 ? 2 : 4), y, x0 - 1, y, WHITE);
    }
    for (int minute = 5; minute <= 50; minute += 5) {
        int x = rounded(glucose_x(minute));
        draw_line(p, x, y0 + 1, x, y0 + (minute % 10 ? 2 : 4), WHITE);
    }
    // The unit of the scale, over its numbers ("G  50" stands in row 3, columns 0-4).
    draw_text(p, 8 * 3 + 4, 8 * 2, "%", WHITE);
    static const int colour[3] = {CYAN, MAGENTA, WHITE};
    // A model's position picks its colour, starting over after three. The curves are held one
    // pixel above the axis, which the yield of 0 at time 0 would otherwise touch.
    for (size_t t = 0; t < models.size(); t++)
        curve(
            p, x0, rounded(glucose_x(50)),
            [&](int x) { return std::min(glucose_y(glucose_yield(models[t], (x - glucose_x(0)) / 4)), y0 - 1.0); },
            colour[t % 3]);
}

// The Arrhenius equation taken at two temperatures, in kelvins, which must differ. A rate that
// doubles between 300 and 310 K gives about 53.6 kJ/mol.
double activation_energy(double k_cold, double t_cold, double k_hot, double t_hot)
{
    constexpr double GAS_CONSTANT = 8.314e-3;  // kJ/(mol K)
    return GAS_CONSTANT * std::log(k_hot / k_cold) / (1 / t_cold - 1 / t_hot);
}

// How far the nearest pixel of a colour lies from a piece of text, counting the larger of the
// horizontal and vertical distance. Text of 4 characters at row 3, column 2 covers x 16 to 47 and
// y 24 to 31, so a pixel at (50, 33) is 3 away. A pixel inside the box gives 0, and limit + 1
// means none was found within the limit.
int colour_distance(const picture &p, int row, int column, int length, int colour, int limit)
{
    const int x0 = 8 * column, x1 = 8 * (column + length) - 1, y0 = 8 * row, y1 = y0 + 7;
    int nearest = limit + 1;
    for (int y = y0 - limit; y <= y1 + limit; y++)
        for (int x = x0 - limit; x <= x1 + limit; x++) {
            if (x < 0 || y < 0 || x >= CGA_WIDTH || y >= CGA_HEIGHT || get_pixel(p, x, y) != colour) continue;
            int dx = x < x0 ? x0 - x : x > x1 ? x - x1 : 0, dy = y < y0 ? y0 - y : y > y1 ? y - y1 : 0;
            nearest = std::min(nearest, std::max(dx, dy));
        }
    return nearest;
}

// ---- all five ---------------------------------------------------------------------

bool draw_skill_figure(int number, const std::string &folder, picture &p, std::string &error)
{
    p = picture{};
    switch (number) {
        case 1: {
            cell_diagram diagrams[CELL_DIAGRAMS];
            if (!figure_cell_diagrams(diagrams, error)) return false;
            draw_cell_diagrams(p, diagrams);
            return true;
        }
        case 2: {
            decay_table table;
            if (!read_decay_table(folder + "/vorss09.p1.txt", table, error)) return false;
            draw_iodine_decay(p, table, IODINE_131_HALF_LIFE);
            return true;
        }
        case 3: {
            pv_table table;
            if (!read_pv_table(folder + "/vorss06.p1.txt", table, error)) return false;
            draw_pv_graphs(p, fit_boyle_constant(table));
            return true;
        }
        case 4: {
            flight_table table;
            if (!read_flight_table(folder + "/vorss10.p1.txt", table, error)) return false;
            draw_flight_panels(p, fit_rocket(table), table.span);
            return true;
        }
        case 5: {
            glucose_table table;
            if (!read_glucose_table(folder + "/vorss05.p1.txt", table, error)) return false;
            std::vector<consecutive_model> models;
            for (size_t t = 0; t < table.yields.size(); t++)
                models.push_back(fit_consecutive(table.minutes, table.yields[t], surviving_rate(table.surviving[t])));
            draw_glucose_yield(p, models);
            return true;
        }
    }
    error = "there is no skill figure " + std::to_string(number) + " (1 to 5)";
    return false;
}
