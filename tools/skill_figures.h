// The skill builder's five figures, drawn from the data of their passages (and,
// for the diagrams, from the question whose choices describe them).
//
// Each figure is laid out for label set 1-5 of skill_graph_labels, which the
// skill builder writes over it: label row r, column c covers pixels x 8c..8c+7,
// y 8r..8r+7; a digit or capital covers x 8c+1..8c+6, y 8r..8r+6, so the middle
// of a digit is at x 8c + 3.5, y 8r + 3. Whatever is drawn under a label is
// lost, since a character replaces its whole cell.
#pragma once

#include "cga.h"
#include "present/graph_labels.h"

#include <string>
#include <vector>

// ---- figure 1: stem cells and blood cells, four diagrams A) to D) ---------------
// The cells: a stem cell (label STEM), a red blood cell (RBC), and two kinds of
// white blood cell (both labelled WBC): G, a granulocyte, and L, a lymphocyte.
enum blood_cell_kind { STEM_CELL, RED_CELL, GRANULOCYTE, LYMPHOCYTE };
struct blood_cell {
    blood_cell_kind kind;
    int label_row, label_column;  // the label naming it
    double cx, cy, r;             // its circle
};
// An arrow from a cell to a kind of cell it can give rise to; crossed by an X,
// one it cannot give rise to.
struct cell_arrow {
    int from, to;  // cells of the diagram
    bool crossed;
};
struct cell_diagram {
    char letter;  // A, B, C, D
    std::vector<blood_cell> cells;
    std::vector<cell_arrow> arrows;
};
constexpr int CELL_DIAGRAMS = 4;
// The figure's four diagrams, in words: "STEM -> G and STEM -> L", "STEM1 -> G,
// the arrow from STEM1 to L crossed by an X, and STEM2 -> L" (cells STEM, RBC,
// G and L; a digit after a name tells two cells of one kind apart). The
// question names the diagrams only by their letters, so the figure alone shows
// what each one says.
extern const char *const cell_diagram_words[CELL_DIAGRAMS];
// Labels the figure draws into its own pixels where the fixed labels of set 1
// have none for a cell (diagram D's second stem cell). They take part in the
// layout as the fixed ones do.
constexpr int CELL_FIGURE_LABELS = 1;
extern const graph_label cell_figure_labels[CELL_FIGURE_LABELS];
// The four diagrams laid out from those words. Each cell is placed at its label
// of label set 1, in the quarter of the picture of the diagram's letter ("A)"): a
// G or an L at a WBC label, in the order the words first name them. Every label
// of the quarter must name a cell of the diagram.
bool figure_cell_diagrams(cell_diagram diagrams[CELL_DIAGRAMS], std::string &error);
// The same from the words of one diagram ("STEM -> G and STEM -> L").
bool lay_out_cell_diagram(char letter, const std::string &description, cell_diagram &diagram, std::string &error);
// Circles stand just under their labels (a stem cell, radius 11; a blood cell,
// radius 8); the lower of two labels in the same columns has its cell just above
// it. A WBC shows its letter G or L; a red cell is a ring; a stem cell has a
// nucleus.
void draw_cell_diagrams(picture &p, const cell_diagram diagrams[CELL_DIAGRAMS]);

// ---- figure 2: radioactive decay of iodine-131 ------------------------------------
// The curve is the figure's own: the passage gives no table of it and no
// half-life for iodine-131, so a student reads both off the curve. It is drawn
// from the measured half-life.
constexpr double IODINE_131_HALF_LIFE = 8.02;  // days
// What the passage says of the same decay, where it says anything: a Table 1 of
// days and the percent remaining, and a half-life for iodine-131 in Table 1 or
// Table 2 (0: none). Both must agree with the curve. A Table 1 whose rows differ in length
// is an error.
struct decay_table {
    std::vector<double> days, remaining;
    double half_life = 0;  // days
};
bool read_decay_table(const std::string &passage_path, decay_table &table, std::string &error);
// The percent remaining after day days.
double decay_remaining(double half_life, double day);
// The chart: 5 pixels a day from day 0 at x = 72 (right of the "100" and " 50"
// labels; the day labels of row 19 centred on their ticks); 0% at y = 151 (just
// above the day labels) and 1.22 pixels per percent, so that 100% is at y = 29
// and 50% at y = 90, on the digits of "100" and " 50". Ticks every 10% and every
// 2 days, longer at the labelled ones, so that values between them can be read;
// the values of the passage's Table 1, if any, as dots on the curve.
double decay_day_x(double day);
double decay_percent_y(double percent);
void draw_iodine_decay(picture &p, const decay_table &table, double half_life);

// ---- figure 3: four small graphs of pressure P against volume V -----------------
// Table 1 of the passage: volume (L) and pressure (atm) at constant temperature.
struct pv_table {
    std::vector<double> volume, pressure;
};
bool read_pv_table(const std::string &passage_path, pv_table &table, std::string &error);
// The constant k of P = k / V that fits Table 1 best (least squares).
double fit_boyle_constant(const pv_table &table);
// The four graphs, in the order of label set 3: F) P rising in a straight line
// (P = V), G) P constant at 5, H) P falling in a straight line (P = 10 - V), J)
// P = k / V (from V = k / 10, where P is 10). Returns false where the graph has
// no point (J below V = k / 10).
constexpr int PV_GRAPHS = 4;
extern const char pv_letters[PV_GRAPHS + 1];  // "FGHJ"
bool pv_pressure(int graph, double k, double volume, double &pressure);
// Graph g's axes: V at 5.7 pixels per liter from x = 79 (V = 5 under the "5",
// V = 10 under the middle of "10" of the V labels), P at 4 pixels per atm with
// P = 10 on the middle of the "10" label and P = 5 just under the "5" of "P 5";
// graphs G and J 120 pixels to the right of F and H, H and J 80 pixels lower.
double pv_x(int graph, double volume);
double pv_y(int graph, double pressure);
void draw_pv_graphs(picture &p, double k);

// ---- figure 4: a rocket's velocity, altitude and fuel -------------------------------
// What the passage gives: the launch mass and the fuel at launch ("a mass of
// 1500 kg, of which 640 kg was fuel"), the end of the burn ("shut off at
// 5.0 minutes") and the fuel left then ("the 40 kg of fuel still left"), the
// span of the time axes ("from 0 to 7 minutes"); Table 1, rows of minutes,
// m/s and km (and kg of fuel left, where it has a fourth column); Table 2, the
// Moon's gravity (m/s per second) by altitude (km), where it has one.
struct flight_table {
    std::vector<double> minutes, velocity, altitude, fuel;  // fuel empty without its column
    double launch_mass = 0, launch_fuel = 0;                 // kg
    double burn_end = 0;                                     // minutes
    double reserve = -1;                                     // kg left at burn_end (-1: not given)
    double span = 0;                                         // minutes on each time axis
    std::vector<double> gravity_altitude, gravity;           // Table 2
};
bool read_flight_table(const std::string &passage_path, flight_table &table, std::string &error);
// Straight up from the Moon's surface: the engine burns fuel at a steady rate
// with a constant exhaust speed (so a constant thrust) until burn_end, then the
// rocket coasts; gravity falls off with the square of the distance from the
// Moon's centre; there is no air.
constexpr double MOON_RADIUS_KM = 1737.4;
constexpr double MOON_SURFACE_GRAVITY = 1.62;  // m/s per second
double moon_gravity(double altitude_km);
struct rocket_model {
    double launch_mass;    // kg
    double fuel;           // kg at launch
    double burn_rate;      // kg of fuel per second
    double burn_end;       // minutes
    double exhaust_speed;  // m/s
};
struct flight_state {
    double velocity, altitude, fuel;  // m/s, km, kg
};
flight_state simulate_flight(const rocket_model &m, double minutes);
// The burn from the passage's words (a steady rate from the fuel at launch to
// the fuel left at its end), the exhaust speed that fits the velocities of
// Table 1 best.
rocket_model fit_rocket(const flight_table &table);
// The three panels share one time scale: 5 minutes on the "5" of "TIME  5" (x
// 107.5 in panel 1, 12 columns further in each next panel), the end of the span
// FLIGHT_RIGHT_MARGIN pixels inside the picture's right edge in the third panel
// (at most 10 pixels a minute). Heights: 0 on the time axis at y = 110, the
// panel's full value at y = 30.
constexpr int FLIGHT_PANELS = 3;
constexpr int FLIGHT_RIGHT_MARGIN = 8;
double flight_x(int panel, double minutes, double span);
double flight_y(double value, double full);
// The top of a panel's vertical scale: the smallest of 1, 2, 4, 5 and 8 times a
// power of ten that holds the largest value.
double flight_scale(double largest);
// Each panel's axes with a tick every minute, its scale (a tick every eighth of
// the full value; the numbers of the full and the half value in the 8x8 font
// left of the axis), the end of the burn dotted, and its curve.
void draw_flight_panels(picture &p, const rocket_model &m, double span);

// ---- figure 5: glucose yield against reaction time at three temperatures ---------
// Table 1 of the passage (minutes and the yield at each temperature) and Table 2
// (glucose remaining after 10 minutes with the catalyst, by temperature).
struct glucose_table {
    std::vector<double> minutes;
    std::vector<double> temperatures;         // K, the columns of Table 1
    std::vector<std::vector<double>> yields;  // percent, by temperature
    std::vector<double> surviving;            // Table 2, percent after 10 min, by temperature (0: not given)
};
bool read_glucose_table(const std::string &passage_path, glucose_table &table, std::string &error);
// Cellulose is hydrolysed to glucose (rate constant k1) and glucose decomposes
// (k2), both first order: yield(t) = 100 k1 / (k2 - k1) (e^-k1 t - e^-k2 t).
struct consecutive_model {
    double k1, k2;  // per minute
};
double glucose_yield(const consecutive_model &m, double minutes);
// Both rates fitted to the yields by least squares; or, given k2 (above 0),
// only k1, with k2 held.
consecutive_model fit_consecutive(const std::vector<double> &minutes, const std::vector<double> &yields,
                                  double k2 = 0);
// k2 from Table 2: the glucose left after 10 minutes with the catalyst, where
// the table gives it (0 otherwise). Experiment 2 measures the breakdown of
// glucose alone, so it fixes the second rate, which the yields of Table 1
// taken every 10 minutes leave open at the hottest temperature.
double surviving_rate(double percent_after_10_minutes);
double model_peak_minutes(const consecutive_model &m);
// The chart: 4 pixels a minute from 0 at x = 56 (each label of row 20 centred on
// its tick), 2.4 pixels per percent from 0 at y = 147 (the scale of rows 3 to 15
// on the middle lines of its digits).
double glucose_x(double minutes);
double glucose_y(double percent);
// The axes with their ticks, "%" over the scale (row 2, where no label stands),
// and the three curves in cyan, magenta and white.
void draw_glucose_yield(picture &p, const std::vector<consecutive_model> &models);
// The activation energy (kJ/mol) of a rate that grows by the factor k_hot / k_cold
// from t_cold to t_hot (K): Arrhenius, k = A e^(-Ea / R T).
double activation_energy(double k_cold, double t_cold, double k_hot, double t_hot);

// How close the pixels of one colour come to the cells of a label (row, column,
// length in characters): 0 when one lies under the label, else the distance in
// pixels (the larger of the two axes) from the nearest one to the label's cells;
// more than limit when none is that near.
int colour_distance(const picture &p, int row, int column, int length, int colour, int limit);

// Draws skill figure number (1-5) from the sources in folder (content/src/skill).
bool draw_skill_figure(int number, const std::string &folder, picture &p, std::string &error);
