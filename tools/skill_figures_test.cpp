// The skill builder's five figures: reading their data from passage and
// question text, the science behind each curve, and the layout against the
// fixed labels the skill builder writes over them.
#include "cga.h"
#include "present/graph_labels.h"
#include "skill_figures.h"
#include "source_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string temp_path(const std::string &name) { return testing::TempDir() + "skill_figures_test_" + std::to_string(getpid()) + "_" + name; }

void write_text(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

const graph_label *find_label(int set_number, const char *text, int nth = 0)
{
    graph_label_set set = skill_graph_labels(set_number);
    for (int i = 0; i < set.count; i++)
        if (!strcmp(set.labels[i].text, text) && nth-- == 0) return &set.labels[i];
    return nullptr;
}

// Pixels of the picture under the cells of a label (lost when it is written).
int drawn_under(const picture &p, const graph_label &l)
{
    int n = 0;
    for (int y = 8 * l.row; y < 8 * l.row + 8; y++)
        for (int x = 8 * l.column; x < 8 * (l.column + static_cast<int>(strlen(l.text))); x++)
            n += get_pixel(p, x, y) != 0;
    return n;
}

// ---- source text ---------------------------------------------------------------

TEST(SourceText, TableRowsRunFromTheTitleToTheBottomBorder)
{
    std::vector<std::string> lines = {"Table 1",   "┌───┬───┐", "│ a │ 1 │",  "├───┼───┤",    "│ b │ 2 │",
                                      "└───┴───┘", "│ c │ 3 │", "   Table 2", "   │ d │ 4 │", "   └───┴───┘"};
    std::vector<std::vector<std::string>> rows = table_rows(lines, "Table 1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "1"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"b", "2"}));
    rows = table_rows(lines, "Table 2");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "d");
    EXPECT_TRUE(table_rows(lines, "Table 3").empty());
    // Named in the text before it: the rows are still those under its title;
    // a title beside another's is found too.
    lines = {"Table 1 lists the times, and Table 2 the values.", "│ x │ 0 │", "└───┘", "   Table 1:  Times",
             "│ e │ 5 │", "└───┴───┘", "Table 2", "│ g │ 7 │", "└───┴───┘", "   Table 3         Table 4"};
    rows = table_rows(lines, "Table 2");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "g");
    rows = table_rows(lines, "Table 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "e");
    EXPECT_TRUE(table_rows(lines, "Table 3").empty());  // found, but no rows under it
    EXPECT_TRUE(table_rows(lines, "Table 4").empty());
    EXPECT_EQ(joined_text({"a mass of", "1500 kg,  of", "", "which"}), "a mass of 1500 kg, of which");
}

// ---- figure 1: stem cells ---------------------------------------------------------

TEST(CellDiagrams, TheFigureLaysOutItsFourDiagrams)
{
    cell_diagram d[CELL_DIAGRAMS];
    std::string error;
    ASSERT_TRUE(figure_cell_diagrams(d, error)) << error;
    // A: a stem cell and the two WBCs, G at the upper label and L at the lower.
    ASSERT_EQ(d[0].cells.size(), 3u);
    EXPECT_EQ(d[0].cells[0].kind, STEM_CELL);
    EXPECT_EQ(d[0].cells[1].kind, GRANULOCYTE);
    EXPECT_EQ(d[0].cells[1].label_row, 2);
    EXPECT_EQ(d[0].cells[2].kind, LYMPHOCYTE);
    EXPECT_EQ(d[0].cells[2].label_row, 8);
    ASSERT_EQ(d[0].arrows.size(), 2u);
    EXPECT_FALSE(d[0].arrows[0].crossed);
    // Lettered across the rows, as the graphs of figure 3: B to the right of A.
    EXPECT_LT(d[1].cells[0].label_row, 11);
    EXPECT_GE(d[1].cells[0].label_column, 20);
    // B: the arrow runs from L to the stem cell.
    ASSERT_EQ(d[1].arrows.size(), 1u);
    EXPECT_EQ(d[1].cells[static_cast<size_t>(d[1].arrows[0].from)].kind, LYMPHOCYTE);
    EXPECT_EQ(d[1].cells[static_cast<size_t>(d[1].arrows[0].to)].kind, STEM_CELL);
    // C: stem cell to red cell, under A.
    ASSERT_EQ(d[2].cells.size(), 2u);
    EXPECT_EQ(d[2].cells[1].kind, RED_CELL);
    EXPECT_GE(d[2].cells[0].label_row, 11);
    EXPECT_LT(d[2].cells[0].label_column, 20);
    // D, Scientist 2's view: one stem cell makes G (the left WBC) and not L (the
    // right one, its arrow crossed); a second stem cell, at the figure's own
    // label under the first, makes L and not G.
    ASSERT_EQ(d[3].cells.size(), 4u);
    ASSERT_EQ(d[3].arrows.size(), 4u);
    EXPECT_FALSE(d[3].arrows[0].crossed);
    EXPECT_TRUE(d[3].arrows[1].crossed);
    EXPECT_FALSE(d[3].arrows[2].crossed);
    EXPECT_TRUE(d[3].arrows[3].crossed);
    EXPECT_EQ(d[3].arrows[3].from, d[3].arrows[2].from);
    EXPECT_EQ(d[3].arrows[3].to, d[3].arrows[0].to);
    const blood_cell &l = d[3].cells[static_cast<size_t>(d[3].arrows[1].to)];
    EXPECT_EQ(l.kind, LYMPHOCYTE);
    EXPECT_EQ(l.label_column, 33);
    EXPECT_EQ(d[3].arrows[2].to, d[3].arrows[1].to);
    const blood_cell &second = d[3].cells[static_cast<size_t>(d[3].arrows[2].from)];
    EXPECT_EQ(second.kind, STEM_CELL);
    EXPECT_NE(d[3].arrows[2].from, d[3].arrows[1].from);
    EXPECT_EQ(second.label_row, cell_figure_labels[0].row);
}

TEST(CellDiagrams, ChoicesThatDoNotFitTheLabelsAreRefused)
{
    cell_diagram d;
    std::string error;
    struct {
        char letter;
        const char *words, *message;
    } cases[] = {
        {'C', "STEM -> G", "no WBC label"},                 // C has a stem cell and a red cell
        {'B', "STEM1 -> L and STEM2 -> L", "no STEM label"}, // B has one stem cell
        {'A', "STEM -> G", "names no cell"},                // A's second WBC would stay empty
        {'C', "STEM -> MONOCYTE", "is no cell"},            // unknown cell
        {'D', "STEM gives rise to G and L", "can't read"},  // no arrow
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(lay_out_cell_diagram(c.letter, c.words, d, error)) << c.words;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.words << ": " << error;
    }
}

TEST(CellDiagrams, CellsStandAtTheirLabelsAndClearOfEveryLabel)
{
    cell_diagram d[CELL_DIAGRAMS];
    std::string error;
    ASSERT_TRUE(figure_cell_diagrams(d, error)) << error;
    graph_label_set set = skill_graph_labels(1);
    std::vector<const blood_cell *> all;
    for (const cell_diagram &g : d)
        for (const blood_cell &c : g.cells) {
            all.push_back(&c);
            // centred under (or over) its label, within a few pixels of it
            const char *name = c.kind == STEM_CELL ? "STEM" : c.kind == RED_CELL ? "RBC" : "WBC";
            double middle = 8 * c.label_column + 4 * strlen(name) - 0.5;
            EXPECT_EQ(c.cx, middle) << g.letter << " " << name;
            double below = c.cy - c.r - (8 * c.label_row + 7), above = 8 * c.label_row - (c.cy + c.r);
            EXPECT_TRUE((below >= 1 && below <= 6) || (above >= 1 && above <= 6)) << g.letter << " " << name;
            // inside its diagram's quarter of the picture: the top one rows 1-10, the bottom one rows 11-21
            double top = c.label_row < 11 ? 8 : 88, bottom = c.label_row < 11 ? 87 : 175;
            EXPECT_GE(c.cy - c.r, top + 2) << g.letter << " " << name;
            EXPECT_LE(c.cy + c.r, bottom - 2) << g.letter << " " << name;
            // clear of every label's cells, the figure's own among them
            std::vector<graph_label> labels(set.labels, set.labels + set.count);
            labels.insert(labels.end(), cell_figure_labels, cell_figure_labels + CELL_FIGURE_LABELS);
            for (const graph_label &l : labels) {
                double x0 = 8 * l.column, x1 = 8 * (l.column + strlen(l.text)) - 1, y0 = 8 * l.row, y1 = y0 + 7;
                double nx = std::fmax(x0, std::fmin(c.cx, x1)), ny = std::fmax(y0, std::fmin(c.cy, y1));
                EXPECT_GT(std::hypot(nx - c.cx, ny - c.cy), c.r + 0.5) << g.letter << " " << name << " / " << l.text;
            }
        }
    for (size_t i = 0; i < all.size(); i++)
        for (size_t j = i + 1; j < all.size(); j++)
            EXPECT_GT(std::hypot(all[i]->cx - all[j]->cx, all[i]->cy - all[j]->cy), all[i]->r + all[j]->r + 3);
    // Arrows have room between their cells, and the drawing leaves the labels free.
    for (const cell_diagram &g : d)
        for (const cell_arrow &a : g.arrows) {
            const blood_cell &from = g.cells[static_cast<size_t>(a.from)], &to = g.cells[static_cast<size_t>(a.to)];
            EXPECT_GE(std::hypot(to.cx - from.cx, to.cy - from.cy) - from.r - to.r, 20) << g.letter;
        }
    picture p{};
    draw_cell_diagrams(p, d);
    for (int i = 0; i < set.count; i++) EXPECT_EQ(drawn_under(p, set.labels[i]), 0) << set.labels[i].text;
    // Each WBC shows its letter: the G and the L of diagram A differ.
    auto letter_pixels = [&](const blood_cell &c) {
        std::string bits;
        for (int y = static_cast<int>(c.cy) - 4; y <= c.cy + 4; y++)
            for (int x = static_cast<int>(c.cx) - 4; x <= c.cx + 4; x++) bits += get_pixel(p, x, y) == CYAN ? '#' : '.';
        return bits;
    };
    EXPECT_NE(letter_pixels(d[0].cells[1]), letter_pixels(d[0].cells[2]));
    EXPECT_NE(letter_pixels(d[0].cells[1]).find('#'), std::string::npos);
    // The crossed arrow carries magenta, the plain ones none.
    auto magenta_between = [&](const blood_cell &a, const blood_cell &b) {
        int n = 0;
        for (double t = 0.3; t <= 0.7; t += 0.01) {
            int x = static_cast<int>(std::lround(a.cx + t * (b.cx - a.cx))),
                y = static_cast<int>(std::lround(a.cy + t * (b.cy - a.cy)));
            for (int dy = -5; dy <= 5; dy++) n += get_pixel(p, x, y + dy) == MAGENTA;
        }
        return n;
    };
    EXPECT_GT(magenta_between(d[3].cells[0], d[3].cells[2]), 0);
    EXPECT_GT(magenta_between(d[3].cells[3], d[3].cells[1]), 0);
    EXPECT_EQ(magenta_between(d[3].cells[0], d[3].cells[1]), 0);
    EXPECT_EQ(magenta_between(d[3].cells[3], d[3].cells[2]), 0);
}

// ---- figure 2: iodine-131 ---------------------------------------------------------

TEST(Decay, HalvesEveryHalfLife)
{
    EXPECT_DOUBLE_EQ(decay_remaining(8, 0), 100);
    EXPECT_DOUBLE_EQ(decay_remaining(8, 8), 50);
    EXPECT_DOUBLE_EQ(decay_remaining(8, 24), 12.5);
    EXPECT_NEAR(decay_remaining(8, 4), 70.71, 0.01);
}

TEST(Decay, TablesReadFromThePassage)
{
    std::string path = temp_path("vorss09.p1.txt");
    write_text(path,
               "       Table 1: Iodine-131 remaining\n"
               "┌─────────────┬─────┬─────┬─────┐\n"
               "│ Time (days) │  0  │  8  │ 16  │\n"
               "├─────────────┼─────┼─────┼─────┤\n"
               "│Remaining (%)│ 100 │50.0 │25.0 │\n"
               "└─────────────┴─────┴─────┴─────┘\n"
               "        Table 2: Half-lives\n"
               "│ Technetium-99m │ 0.25 days (6.0 hours)  │\n"
               "│ Iodine-131     │ 8.0 days               │\n"
               "└────────────────┴────────────────────────┘\n");
    decay_table t;
    std::string error;
    ASSERT_TRUE(read_decay_table(path, t, error)) << error;
    EXPECT_EQ(t.days, (std::vector<double>{0, 8, 16}));
    EXPECT_EQ(t.remaining, (std::vector<double>{100, 50, 25}));
    EXPECT_EQ(t.half_life, 8.0);
    // A passage that leaves the decay to the figure: nothing to agree with.
    write_text(path, "        Table 2: Half-lives\n│ Technetium-99m │ 0.25 days (6.0 hours)  │\n└──┘\n");
    ASSERT_TRUE(read_decay_table(path, t, error)) << error;
    EXPECT_TRUE(t.days.empty() && t.remaining.empty());
    EXPECT_EQ(t.half_life, 0);
    // Times without their amounts.
    write_text(path,
               "       Table 1: Iodine-131 remaining\n"
               "│ Time (days) │  0  │  8  │ 16  │\n"
               "│Remaining (%)│ 100 │50.0 │\n"
               "└─────────────┴─────┴─────┴─────┘\n");
    EXPECT_FALSE(read_decay_table(path, t, error));
    EXPECT_NE(error.find("3 times"), std::string::npos) << error;
}

TEST(Decay, AxesMeetTheirLabels)
{
    const graph_label *hundred = find_label(2, "100"), *fifty = find_label(2, " 50"),
                      *days = find_label(2, " 8   16   24   32"), *remaining = find_label(2, "Remaining");
    ASSERT_TRUE(hundred && fifty && days && remaining);
    // 100% and 50% on the rows of the digits of their labels; 0% above the day labels
    EXPECT_GE(decay_percent_y(100), 8 * hundred->row);
    EXPECT_LE(decay_percent_y(100), 8 * hundred->row + 6);
    EXPECT_GE(decay_percent_y(50), 8 * fifty->row);
    EXPECT_LE(decay_percent_y(50), 8 * fifty->row + 6);
    EXPECT_LT(decay_percent_y(0), 8 * days->row);
    EXPECT_NEAR(decay_percent_y(0) - decay_percent_y(50), decay_percent_y(50) - decay_percent_y(100), 1e-9);
    // each day at the middle of its two-character field, right of "Remaining"
    std::string text = days->text;
    for (int day : {8, 16, 24, 32}) {
        std::string field = day < 10 ? " " + std::to_string(day) : std::to_string(day);
        size_t at = text.find(field);
        ASSERT_NE(at, std::string::npos) << day;
        EXPECT_DOUBLE_EQ(decay_day_x(day), 8 * (days->column + at + 1)) << day;
    }
    EXPECT_GT(decay_day_x(0), 8 * (remaining->column + strlen(remaining->text)) - 1);
    // The picture adds what the labels lack: the scale's 0 left of the corner,
    // and the unit under the axis title.
    decay_table table;
    table.days = {0, 8}, table.remaining = {100, 50}, table.half_life = 8;
    picture p{};
    draw_iodine_decay(p, table, 8);
    auto drawn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) n += get_pixel(p, x, y) == WHITE;
        return n;
    };
    int corner_x = static_cast<int>(decay_day_x(0)), corner_y = static_cast<int>(decay_percent_y(0));
    EXPECT_GT(drawn(corner_x - 10, corner_y - 3, corner_x - 3, corner_y + 4), 4);  // "0"
    EXPECT_GT(drawn(8 * remaining->column, 8 * remaining->row + 8, 8 * remaining->column + 23,
                    8 * remaining->row + 15), 8);  // "(%)"
}

// ---- figure 3: P against V --------------------------------------------------------

TEST(PressureVolume, BoyleConstantAndTheFourShapes)
{
    pv_table t;
    for (double v : {2.5, 4.0, 5.0, 8.0, 10.0}) {
        t.volume.push_back(v);
        t.pressure.push_back(25 / v);
    }
    EXPECT_NEAR(fit_boyle_constant(t), 25, 1e-9);
    double p;
    ASSERT_TRUE(pv_pressure(0, 25, 7, p));
    EXPECT_EQ(p, 7);  // F rises: P = V
    ASSERT_TRUE(pv_pressure(1, 25, 7, p));
    EXPECT_EQ(p, 5);  // G: constant
    ASSERT_TRUE(pv_pressure(2, 25, 7, p));
    EXPECT_EQ(p, 3);  // H falls in a straight line to 0 at V = 10
    ASSERT_TRUE(pv_pressure(3, 25, 2.5, p));
    EXPECT_DOUBLE_EQ(p, 10);  // J: halves each time V doubles
    ASSERT_TRUE(pv_pressure(3, 25, 5, p));
    EXPECT_DOUBLE_EQ(p, 5);
    EXPECT_FALSE(pv_pressure(3, 25, 2, p));  // above the top of the graph
}

TEST(PressureVolume, Table1ReadFromThePassage)
{
    std::string path = temp_path("vorss06.p1.txt");
    write_text(path,
               "                                Table 1\n"
               "                 │   Volume (L)   │  Pressure (atm)  │\n"
               "                 ├────────────────┼──────────────────┤\n"
               "                 │       2.5      │       10.0       │\n"
               "                 │       5.0      │        5.0       │\n"
               "                 │      10.0      │        2.5       │\n"
               "                 └────────────────┴──────────────────┘\n"
               "                                Table 2\n"
               "                 │       300        │      5.0       │\n");
    pv_table t;
    std::string error;
    ASSERT_TRUE(read_pv_table(path, t, error)) << error;
    EXPECT_EQ(t.volume, (std::vector<double>{2.5, 5, 10}));
    EXPECT_EQ(t.pressure, (std::vector<double>{10, 5, 2.5}));
}

TEST(PressureVolume, AxesMeetTheirLabels)
{
    // Graphs in label order F, G, H, J: F at the top left, G right of it, H
    // under F, J under G.
    const char *names[PV_GRAPHS] = {"F)", "G)", "H)", "J)"};
    int nth[PV_GRAPHS] = {0, 2, 1, 3};  // the order the labels "10", "P  5", "5  10" come in the set
    for (int g = 0; g < PV_GRAPHS; g++) {
        const graph_label *name = find_label(3, names[g]), *ten = find_label(3, "10", nth[g]),
                          *five = find_label(3, "P  5", nth[g]), *volumes = find_label(3, "5  10", nth[g]);
        ASSERT_TRUE(name && ten && five && volumes) << g;
        EXPECT_EQ(pv_y(g, 10), 8 * ten->row + 3) << g;  // on the middle line of "10"
        EXPECT_GE(pv_y(g, 5), 8 * five->row + 3) << g;  // on the row of "5", at most just under its digit
        EXPECT_LE(pv_y(g, 5), 8 * five->row + 7) << g;
        EXPECT_LT(pv_y(g, 0), 8 * volumes->row) << g;                   // the V axis above its labels
        EXPECT_DOUBLE_EQ(pv_x(g, 5), 8 * volumes->column + 3.5) << g;   // under the "5"
        EXPECT_DOUBLE_EQ(pv_x(g, 10), 8 * (volumes->column + 4)) << g;  // under the middle of "10"
        EXPECT_GT(pv_x(g, 0), 8 * (ten->column + 2)) << g;              // right of the P labels
        EXPECT_LE(pv_y(g, 10) - 8 * name->row, 12) << g;                // the letter just over the top of its P axis
        EXPECT_GE(pv_y(g, 10), 8 * name->row + 8) << g;
    }
    // The units, which the labels lack: "(atm)" under each "P  5", "(L)" after each
    // "V", drawn where no label stands.
    picture p{};
    draw_pv_graphs(p, 25);
    for (int g = 0; g < PV_GRAPHS; g++) {
        const graph_label *five = find_label(3, "P  5", nth[g]), *v = find_label(3, "V", nth[g]);
        ASSERT_TRUE(five && v);
        int atm = 0, litres = 0;
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 40; x++) atm += get_pixel(p, 8 * (five->column - 2) + x, 8 * (five->row + 1) + y) != 0;
            for (int x = 0; x < 24; x++) litres += get_pixel(p, 8 * (v->column + 2) + x, 8 * v->row + y) != 0;
        }
        EXPECT_GT(atm, 20) << g;
        EXPECT_GT(litres, 10) << g;
    }
}

// ---- figure 4: the rocket ---------------------------------------------------------

rocket_model lunar_rocket() { return {1500, 640, 2, 5, 2400}; }

TEST(Rocket, MoonGravityFallsOffWithTheSquareOfTheDistance)
{
    EXPECT_DOUBLE_EQ(moon_gravity(0), MOON_SURFACE_GRAVITY);
    EXPECT_NEAR(moon_gravity(MOON_RADIUS_KM), MOON_SURFACE_GRAVITY / 4, 1e-12);
    EXPECT_NEAR(moon_gravity(260), 1.2, 0.05);  // as the passage says
}

TEST(Rocket, BurnFollowsTheRocketEquationThenTheCoastKeepsEnergy)
{
    rocket_model m = lunar_rocket();
    // One minute of burn: the rocket equation less gravity (which changes by a
    // few parts in a thousand over the first few kilometres).
    flight_state s = simulate_flight(m, 1);
    double ideal = m.exhaust_speed * std::log(m.launch_mass / (m.launch_mass - 120));
    EXPECT_NEAR(s.velocity, ideal - MOON_SURFACE_GRAVITY * 60, 0.2);
    EXPECT_DOUBLE_EQ(s.fuel, 640 - 120);
    EXPECT_DOUBLE_EQ(simulate_flight(m, 9).fuel, 40);
    // Coasting: kinetic energy plus potential energy stays the same.
    auto energy = [&](const flight_state &f) {
        double r = (MOON_RADIUS_KM + f.altitude) * 1000, gm = MOON_SURFACE_GRAVITY * std::pow(MOON_RADIUS_KM * 1000, 2);
        return f.velocity * f.velocity / 2 - gm / r;
    };
    double e6 = energy(simulate_flight(m, 6)), e10 = energy(simulate_flight(m, 10));
    EXPECT_NEAR(e10, e6, 1e-6 * std::fabs(e6));
    // Faster and faster while burning, slower after.
    double gain_1 = simulate_flight(m, 1).velocity,
           gain_5 = simulate_flight(m, 5).velocity - simulate_flight(m, 4).velocity;
    EXPECT_GT(gain_5, gain_1);
    EXPECT_LT(simulate_flight(m, 6).velocity, simulate_flight(m, 5).velocity);
}

// The coast alone (minutes 6 to 10) tells the exhaust speed, once the burn is
// known from the passage's words.
TEST(Rocket, FitFindsTheExhaustSpeedFromTheCoastAndTheBurnFromTheWords)
{
    rocket_model truth = lunar_rocket();
    flight_table t;
    t.launch_mass = truth.launch_mass;
    t.launch_fuel = 640, t.burn_end = 5, t.reserve = 40;
    t.span = 7;
    for (int minute = 6; minute <= 10; minute++) {
        flight_state s = simulate_flight(truth, minute);
        t.minutes.push_back(minute);
        t.velocity.push_back(s.velocity);
        t.altitude.push_back(s.altitude);
    }
    rocket_model m = fit_rocket(t);
    EXPECT_NEAR(m.exhaust_speed, truth.exhaust_speed, 0.5);
    EXPECT_DOUBLE_EQ(m.burn_end, 5);
    EXPECT_DOUBLE_EQ(m.burn_rate, 2);
    EXPECT_DOUBLE_EQ(m.fuel, 640);
}

TEST(Rocket, TablesMassBurnAndSpanReadFromThePassage)
{
    std::string path = temp_path("vorss10.p1.txt");
    const std::string words = "At launch the rocket had a mass of\n"
                              "1500 kg, of which 640 kg was fuel. It was shut off\n"
                              "at 5.0 minutes; the 40 kg of fuel still left then was kept.\n"
                              "Each has the time since launch on its horizontal axis, from 0 to\n"
                              "7 minutes. Table 1 lists the flight, Table 2 the gravity.\n";
    write_text(path, words +
                         "         Table 1: Flight of the rocket\n"
                         "         │    Time    │  Velocity  │  Altitude  │ Fuel left  │\n"
                         "         │      1     │    103     │      3     │    520     │\n"
                         "         │      5     │    754     │     96     │     40     │\n"
                         "         │      6     │    669     │    139     │     40     │\n"
                         "         └────────────┴────────────┴────────────┴────────────┘\n"
                         "         Table 2: The Moon's gravity\n"
                         "         │ Altitude (km) │ Slowing │\n"
                         "         │       0       │  1.62   │\n"
                         "         │     100       │  1.45   │\n"
                         "         └───────────────┴─────────┘\n");
    flight_table t;
    std::string error;
    ASSERT_TRUE(read_flight_table(path, t, error)) << error;
    EXPECT_EQ(t.launch_mass, 1500);
    EXPECT_EQ(t.launch_fuel, 640);
    EXPECT_EQ(t.burn_end, 5);
    EXPECT_EQ(t.reserve, 40);
    EXPECT_EQ(t.span, 7);
    EXPECT_EQ(t.minutes, (std::vector<double>{1, 5, 6}));
    EXPECT_EQ(t.velocity[1], 754);
    EXPECT_EQ(t.altitude[2], 139);
    EXPECT_EQ(t.fuel[0], 520);
    EXPECT_EQ(t.gravity_altitude, (std::vector<double>{0, 100}));
    EXPECT_EQ(t.gravity, (std::vector<double>{1.62, 1.45}));
    // Without a fuel column, and without Table 2.
    write_text(path, words +
                         "         Table 1: Flight of the rocket\n"
                         "         │      6     │    669     │    139     │\n"
                         "         │      7     │    587     │    177     │\n"
                         "         │      8     │    508     │    210     │\n"
                         "         └────────────┴────────────┴────────────┘\n");
    ASSERT_TRUE(read_flight_table(path, t, error)) << error;
    EXPECT_EQ(t.minutes, (std::vector<double>{6, 7, 8}));
    EXPECT_TRUE(t.fuel.empty() && t.gravity.empty());
    // The burn must be told: without the fuel left at its end there is no rate.
    write_text(path, "a mass of 1500 kg, of which 640 kg was fuel, shut off at 5.0 minutes, from 0 to 7 minutes\n"
                     "         Table 1\n         │ 6 │ 669 │ 139 │\n         │ 7 │ 587 │ 177 │\n"
                     "         │ 8 │ 508 │ 210 │\n         └───┘\n");
    EXPECT_FALSE(read_flight_table(path, t, error));
    EXPECT_NE(error.find("fuel left then"), std::string::npos) << error;
}

TEST(Rocket, PanelsMeetTheirLabels)
{
    for (double span : {7.0, 10.0}) {
        for (int panel = 0; panel < FLIGHT_PANELS; panel++) {
            const graph_label *time = find_label(4, "TIME  5", panel), *number = find_label(4, "(1)");
            ASSERT_NE(time, nullptr);
            ASSERT_NE(number, nullptr);
            EXPECT_NEAR(flight_x(panel, 5, span), 8 * (time->column + 6) + 3.5, 1) << span << " " << panel;
            EXPECT_LE(flight_x(panel, span, span), CGA_WIDTH - 1 - FLIGHT_RIGHT_MARGIN) << span;  // inside the picture
            if (panel > 0) {
                EXPECT_GT(flight_x(panel, 0, span), flight_x(panel - 1, span, span) + 8) << span;
            }
        }
        EXPECT_LT(flight_y(0, 1), 8 * find_label(4, "TIME  5")->row);          // the time axis above "TIME  5"
        EXPECT_GE(flight_y(1.04, 1), 8 * find_label(4, "VELOCITY")->row + 8);  // the panels under their titles
    }
    // Round tops for the vertical scales.
    const double largest[][2] = {{754, 800}, {177, 200}, {640, 800}, {100, 100}, {0.3, 0.4}, {41, 50}};
    for (const auto &c : largest) EXPECT_DOUBLE_EQ(flight_scale(c[0]), c[1]) << c[0];
    // Each panel carries the numbers of its scale left of its vertical axis.
    rocket_model m{1500, 640, 2, 5, 2400};
    picture p{};
    draw_flight_panels(p, m, 7);
    for (int panel = 0; panel < FLIGHT_PANELS; panel++) {
        int x0 = static_cast<int>(std::lround(flight_x(panel, 0, 7)));
        for (double part : {0.5, 1.0}) {
            int y = static_cast<int>(std::lround(flight_y(part, 1))), drawn = 0;
            for (int yy = y - 3; yy <= y + 3; yy++)
                for (int x = x0 - 27; x < x0 - 2; x++) drawn += get_pixel(p, x, yy) == WHITE;
            EXPECT_GT(drawn, 4) << "panel " << panel << " at " << part;
        }
        // and a tick every eighth of its scale, so that values between the
        // numbers can be read
        for (int eighth = 1; eighth <= 8; eighth++) {
            int y = static_cast<int>(std::lround(flight_y(eighth / 8.0, 1)));
            EXPECT_EQ(get_pixel(p, x0 - 2, y), WHITE) << "panel " << panel << " eighth " << eighth;
            EXPECT_EQ(get_pixel(p, x0 - 2, y - 4), 0) << "panel " << panel << " eighth " << eighth;
        }
    }
}

// ---- figure 5: glucose yield ---------------------------------------------------------

TEST(Glucose, RisesToAPeakAndFallsWithTheSlowerRate)
{
    consecutive_model m = {0.05, 0.15};
    EXPECT_EQ(glucose_yield(m, 0), 0);
    double peak = model_peak_minutes(m);
    EXPECT_NEAR(peak, std::log(3) / 0.1, 1e-9);
    EXPECT_GT(glucose_yield(m, peak), glucose_yield(m, peak - 0.5));
    EXPECT_GT(glucose_yield(m, peak), glucose_yield(m, peak + 0.5));
    EXPECT_NEAR(glucose_yield(m, peak), 100 * std::pow(m.k1 / m.k2, m.k2 / (m.k2 - m.k1)), 1e-9);
    // late on the yield falls at the slower of the two rates
    EXPECT_NEAR(glucose_yield(m, 201) / glucose_yield(m, 200), std::exp(-0.05), 1e-6);
    // equal rates are a limit it passes smoothly
    EXPECT_NEAR(glucose_yield({0.05, 0.05}, 20), glucose_yield({0.05, 0.05001}, 20), 0.01);
    // the hotter (both rates faster, decomposition the more so) peaks earlier and lower
    consecutive_model hotter = {0.08, 0.3};
    EXPECT_LT(model_peak_minutes(hotter), peak);
    EXPECT_LT(glucose_yield(hotter, model_peak_minutes(hotter)), glucose_yield(m, peak));
}

TEST(Glucose, FitFindsTheRatesBehindItsOwnYields)
{
    for (consecutive_model truth :
         {consecutive_model{0.0194, 0.0325}, consecutive_model{0.0422, 0.0972}, consecutive_model{0.0562, 0.168}}) {
        std::vector<double> minutes, yields;
        for (int t = 0; t <= 50; t += 5) {
            minutes.push_back(t);
            yields.push_back(glucose_yield(truth, t));
        }
        consecutive_model m = fit_consecutive(minutes, yields);
        EXPECT_NEAR(m.k1, truth.k1, 1e-4 * truth.k1);
        EXPECT_NEAR(m.k2, truth.k2, 1e-4 * truth.k2);
    }
}

// Yields every 10 minutes of a fast pair of rates fit other pairs as well (the
// peak falls between the trials); the glucose left after 10 minutes fixes k2,
// and then the yields give k1.
TEST(Glucose, SparseYieldsNeedTheSecondRateHeld)
{
    const consecutive_model truth = {0.3368, 0.1966};
    std::vector<double> minutes, yields;
    for (int t = 0; t <= 50; t += 10) {
        minutes.push_back(t);
        yields.push_back(std::round(glucose_yield(truth, t)));
    }
    EXPECT_NEAR(surviving_rate(100 * std::exp(-10 * truth.k2)), truth.k2, 1e-12);
    EXPECT_EQ(surviving_rate(0), 0);
    consecutive_model held = fit_consecutive(minutes, yields, truth.k2);
    EXPECT_EQ(held.k2, truth.k2);
    EXPECT_NEAR(held.k1, truth.k1, 0.02);
    EXPECT_NEAR(glucose_yield(held, 5), glucose_yield(truth, 5), 1);
}

TEST(Glucose, TablesReadFromThePassage)
{
    std::string path = temp_path("vorss05.p1.txt");
    write_text(path,
               "                 Table 1: Glucose yield (percent)\n"
               "       │ Reaction time │   425 K   │   450 K   │   475 K   │\n"
               "       │     (min)     │           │           │           │\n"
               "       │        0      │      0    │      0    │      0    │\n"
               "       │        5      │      8    │     15    │     16    │\n"
               "       │       10      │     15    │     21    │     19    │\n"
               "       │       15      │     20    │     23    │     18    │\n"
               "       └───────────────┴───────────┴───────────┴───────────┘\n"
               "                                   Table 2\n"
               "          │ Temperature │  Glucose remaining (percent)  │\n"
               "          │             │ with catalyst │  no catalyst  │\n"
               "          │     425     │      73       │      96       │\n"
               "          │     475     │      19       │      68       │\n"
               "          └─────────────┴───────────────┴───────────────┘\n");
    glucose_table t;
    std::string error;
    ASSERT_TRUE(read_glucose_table(path, t, error)) << error;
    EXPECT_EQ(t.temperatures, (std::vector<double>{425, 450, 475}));
    EXPECT_EQ(t.minutes, (std::vector<double>{0, 5, 10, 15}));
    EXPECT_EQ(t.yields[1], (std::vector<double>{0, 15, 21, 23}));
    EXPECT_EQ(t.surviving, (std::vector<double>{73, 0, 19}));
}

TEST(Glucose, AxesAndCurveLabelsMeetTheirPlaces)
{
    // The scale of rows 3 to 15: a value every third row on the digits' middle.
    graph_label_set set = skill_graph_labels(5);
    int scale = 0;
    for (int i = 0; i < set.count; i++) {
        const graph_label &l = set.labels[i];
        if (l.column != 0 || strlen(l.text) != 5) continue;
        int value = atoi(l.text + 3);
        EXPECT_EQ(glucose_y(value), 8 * l.row + 3) << l.text;
        scale++;
    }
    EXPECT_EQ(scale, 5);
    const graph_label *minutes = find_label(5, "10   20   30   40   50");
    ASSERT_NE(minutes, nullptr);
    for (int m = 10; m <= 50; m += 10)
        EXPECT_DOUBLE_EQ(glucose_x(m), 8 * (minutes->column + (m / 10 - 1) * 5 + 1)) << m;  // between its digits
    EXPECT_LT(glucose_y(0), 8 * minutes->row);
    EXPECT_GT(glucose_x(0), 8 * 5 - 1);  // right of "G  50"
    // Curves through the passage's yields run on unbroken beside their labels:
    // each label just clear of its own curve, and well away from the others.
    std::vector<consecutive_model> models = {{0.0301, 0.0359}, {0.1017, 0.0843}, {0.3145, 0.2008}};
    picture p{};
    draw_glucose_yield(p, models);
    const char *names[3] = {"425", "450", "475"};
    const int colours[3] = {CYAN, MAGENTA, WHITE};
    for (int t = 0; t < 3; t++) {
        const graph_label *l = find_label(5, names[t]);
        ASSERT_NE(l, nullptr);
        int own = colour_distance(p, l->row, l->column, 3, colours[t], 12);
        EXPECT_GE(own, 1) << names[t] << ": the label would hide its own curve";
        EXPECT_LE(own, 4) << names[t] << ": too far from its own curve";
        for (int o = 0; o < 3; o++) {
            if (o == t) continue;
            EXPECT_GE(colour_distance(p, l->row, l->column, 3, colours[o], 12), 8) << names[t] << " / " << names[o];
        }
    }
    // The 425 curve runs on to 50 minutes beside its label.
    int x50 = static_cast<int>(glucose_x(50)), drawn = 0;
    for (int y = 0; y < 147; y++) drawn += get_pixel(p, x50, y) == CYAN;
    EXPECT_GT(drawn, 0);
    // The scale's unit stands over its numbers, in row 2 where no label is written.
    int unit = 0;
    for (int y = 16; y < 24; y++)
        for (int x = 24; x < 40; x++) unit += get_pixel(p, x, y) != 0;
    EXPECT_GT(unit, 0);
}

// ---- every figure fits its format and its labels ----------------------------------------

TEST(SkillPictures, FitTheGraphFormatAndLeaveTheirLabelsFree)
{
    cell_diagram d[CELL_DIAGRAMS];
    std::string error;
    ASSERT_TRUE(figure_cell_diagrams(d, error)) << error;
    picture figures[6] = {};
    draw_cell_diagrams(figures[1], d);
    decay_table decay;
    for (int day = 0; day <= 32; day += 4) {
        decay.days.push_back(day);
        decay.remaining.push_back(decay_remaining(8, day));
    }
    draw_iodine_decay(figures[2], decay, 8);
    draw_pv_graphs(figures[3], 25);
    draw_flight_panels(figures[4], lunar_rocket(), 10);
    picture narrow{};
    draw_flight_panels(narrow, lunar_rocket(), 7);
    draw_glucose_yield(figures[5], {{0.0194, 0.0325}, {0.0422, 0.0972}, {0.0562, 0.168}});
    for (int f = 1; f <= 5; f++) {
        const picture &p = figures[f];
        EXPECT_LE(graph_records(p).size() / 3, static_cast<size_t>(GRAPH_RECORD_LIMIT)) << f;
        EXPECT_GT(graph_records(p).size(), 0u) << f;
        // the title row and the prompt of row 23 stay clear
        for (int x = 0; x < CGA_WIDTH; x++)
            for (int y : {0, 3, 7, 184, 188, 191}) ASSERT_EQ(get_pixel(p, x, y), 0) << f << ": " << x << "," << y;
        graph_label_set set = skill_graph_labels(f);
        for (int i = 0; i < set.count; i++) {
            const graph_label &l = set.labels[i];
            bool on_curve = f == 5 && (!strcmp(l.text, "425") || !strcmp(l.text, "450") || !strcmp(l.text, "475"));
            if (!on_curve) {
                EXPECT_EQ(drawn_under(p, l), 0) << "figure " << f << ": " << l.text;
            }
        }
    }
    graph_label_set set = skill_graph_labels(4);
    for (int i = 0; i < set.count; i++) EXPECT_EQ(drawn_under(narrow, set.labels[i]), 0) << set.labels[i].text;
}

}  // namespace
