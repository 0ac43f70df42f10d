#include "graph_labels.h"

#include <cstdio>

namespace {

// Takes the count from the array's type, so adding or removing a label needs no second change. The
// set keeps a pointer to the array and does not copy it, so the array must outlive the set; the
// tables here are static.
template <int N>
constexpr graph_label_set label_set_of(const graph_label (&labels)[N])
{
    return {labels, N};
}

// ---- the test ----------------------------------------------------------------

// 1: blood levels of four drugs against time.
constexpr graph_label drug_levels[] = {
    {2, 7, "80"},
    {4, 7, "70"},
    {6, 7, "60"},
    {8, 7, "50"},
    {10, 7, "40"},
    {12, 7, "30"},
    {14, 7, "20"},
    {16, 7, "10"},
    {18, 5, "mg/l"},
    {20, 13, "12 24 36 48 60 72     hours"},
    {1, 18, "A"},
    {9, 17, "B"},
    {11, 17, "C"},
    {14, 17, "D"},
    {17, 22, "A"},
    {17, 25, "B"},
    {17, 28, "C"},
    {17, 33, "D"},
    {9, 0, " DRUG "},
    {11, 0, "LEVELS"},
};

// 2: spectra of three star temperatures.
constexpr graph_label spectrum[] = {
    {2, 6, "UV Visible    Infrared"},
    {4, 8, "violet red"},
    {10, 8, "6000 K"},
    {8, 23, "4000 K"},
    {12, 32, "2000 K"},
    {20, 10, "5000  7000 10000 15000"},
    {21, 10, "Wavelength (angstroms)"},
    {4, 1, "I 25"},
    {5, 1, "n"},
    {6, 1, "t"},
    {7, 1, "e 20"},
    {8, 1, "n"},
    {9, 1, "s"},
    {10, 1, "i 15"},
    {11, 1, "t"},
    {12, 1, "y"},
    {13, 3, "10"},
    {16, 3, " 5"},
};

// 3: four diagrams F) to J) of a hypothesis.
constexpr graph_label four_diagrams[] = {
    {2, 9, "INNER OUTER"},
    {4, 8, "F)"},
    {2, 21, "INNER OUTER"},
    {4, 20, "G)"},
    {11, 9, "INNER OUTER"},
    {13, 8, "H)"},
    {11, 21, "INNER OUTER"},
    {13, 20, "J)"},
    {20, 6, "Solid bar: from the bacterium"},
    {21, 6, "Dotted bar: from the host cell"},
};

// ---- the skill builder ---------------------------------------------------------

// 1: four diagrams of stem cells and blood cells, lettered across the rows:
// A) and B) above, C) and D) below, as the four graphs F) to J) of set 3 are.
constexpr graph_label stem_cells[] = {
    {3, 3, "STEM"},
    {2, 12, "WBC"},
    {8, 12, "WBC"},
    {9, 5, "A)"},
    {3, 22, "WBC"},
    {2, 27, "STEM"},
    {9, 24, "B)"},
    {13, 3, "STEM"},
    {13, 9, "RBC"},
    {19, 5, "C)"},
    {13, 22, "WBC"},
    {13, 27, "STEM"},
    {13, 33, "WBC"},
    {19, 24, "D)"},
};

// 2: radioactive decay of iodine 131.
constexpr graph_label iodine_decay[] = {
    {6, 20, "RADIOACTIVE DECAY"},
    {7, 20, "  131"},
    {8, 20, "     IODINE"},
    {3, 6, "100"},
    {11, 6, " 50"},
    {13, 0, "Amount"},
    {14, 0, "Remaining"},
    {19, 13, " 8   16   24   32"},
    {20, 20, "Days"},
};

// 3: four small graphs F) to J) of P against V. Each axis title stands apart
// from the numbers of the scales: P two cells left of the "5" of its scale, V
// at the far end of its axis, level with it, beyond the "10" under it.
constexpr graph_label pressure_volume[] = {
    {2, 9, "F)"},
    {3, 7, "10"},
    {5, 5, "P  5"},
    {10, 13, "5  10"},
    {8, 18, "V"},
    {12, 9, "H)"},
    {13, 7, "10"},
    {15, 5, "P  5"},
    {20, 13, "5  10"},
    {18, 18, "V"},
    {2, 24, "G)"},
    {3, 22, "10"},
    {5, 20, "P  5"},
    {10, 28, "5  10"},
    {8, 33, "V"},
    {12, 24, "J)"},
    {13, 22, "10"},
    {15, 20, "P  5"},
    {20, 28, "5  10"},
    {18, 33, "V"},
};

// 4: three panels over time, 12 columns apart.
constexpr graph_label three_panels[] = {
    {2, 5, "VELOCITY"},
    {2, 17, "ALTITUDE"},
    {2, 29, "FUEL LEFT"},
    {14, 7, "TIME  5"},
    {14, 19, "TIME  5"},
    {14, 31, "TIME  5"},
    {15, 7, "(minutes)"},
    {15, 19, "(minutes)"},
    {15, 31, "(minutes)"},
    {17, 10, "(1)"},
    {17, 22, "(2)"},
    {17, 34, "(3)"},
};

// 5: glucose yield against reaction time. Read downwards, the first letters of
// rows 3-15 spell the axis title; every third row carries a value of the scale.
constexpr graph_label glucose_yield[] = {
    {3, 0, "G  50"},
    {4, 0, "L"},
    {5, 0, "U"},
    {6, 0, "C  40"},
    {7, 0, "O"},
    {8, 0, "S"},
    {9, 0, "E  30"},
    {10, 0, " "},
    {11, 0, "Y"},
    {12, 0, "I  20"},
    {13, 0, "E"},
    {14, 0, "L"},
    {15, 0, "D  10"},
    {20, 11, "10   20   30   40   50"},
    {21, 10, "REACTION TIME IN MINUTES"},
    {13, 14, "475"},
    {12, 18, "450"},
    {10, 31, "425"},
};

// The null pointer is never followed as long as callers go by the count.
constexpr graph_label_set no_labels = {nullptr, 0};

// The order is the set number, so a new table goes at the end and TEST_GRAPH_LABEL_SETS grows with
// it. If the constant grew alone, the extra slot would be zeroed and act as an empty set; a table
// too many does not compile.
constexpr graph_label_set test_sets[TEST_GRAPH_LABEL_SETS + 1] = {
    no_labels,
    label_set_of(drug_levels),
    label_set_of(spectrum),
    label_set_of(four_diagrams),
};

// Numbered separately from the test's sets: 1 is the stem cells here and the drug levels there.
constexpr graph_label_set skill_sets[SKILL_GRAPH_LABEL_SETS + 1] = {
    no_labels,
    label_set_of(stem_cells),
    label_set_of(iodine_decay),
    label_set_of(pressure_volume),
    label_set_of(three_panels),
    label_set_of(glucose_yield),
};

}  // namespace

// The range check must come before the indexing, as the number is otherwise used unchecked as an
// array position.
graph_label_set test_graph_labels(int label_set)
{
    if (label_set < 1 || label_set > TEST_GRAPH_LABEL_SETS) return no_labels;
    return test_sets[label_set];
}

// Works like test_graph_labels but with its own upper limit, so 4 and 5 give labels here and an
// empty set there.
graph_label_set skill_graph_labels(int label_set)
{
    if (label_set < 1 || label_set > SKILL_GRAPH_LABEL_SETS) return no_labels;
    return skill_sets[label_set];
}

// Prefix "QUESTION #" and question 12 give "QUESTION #12", which needs 13 bytes with the
// terminating zero; a size of 8 leaves "QUESTIO".
void format_graph_title(char *out, int size, const char *prefix, int question)
{
    // Leaves out untouched when there is no room even for the zero. A negative size would also
    // turn into a huge one in the cast below.
    if (size <= 0) return;
    snprintf(out, static_cast<size_t>(size), "%s%d", prefix, question);
}
