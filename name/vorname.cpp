// vorname: "Enter Name \ Clear Score File". Asks whether the score file should
// be cleared; on Yes takes the student's name and writes a fresh score file
// (full test time, nothing answered). On No, or Esc, the file stays as it was.
#include "data/score.h"
#include "kit/kit.h"
#include "platform/keys.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MAX_NAME = 22;

struct text_line {
    int row;
    const char *text;
};
const text_line explanation[] = {
    {5, "This function allows the user to clear the score file of any\n"},
    {7, "previously entered data.\n"},
    {9, "It will also reset the timer to 35 minutes.\n"},
    {12, "Enter 'Y' to clear score file and enter your name, or enter 'N'\n"},
    {14, "to return to the Menu without changing the score file.\n"},
};
const char question_line[] = " Clear score file : No[ ]  or  Yes[ ] ";
const int choice_columns[2] = {23, 35};  // No, Yes

void draw_dialog()
{
    clear_screen();
    set_cursor(0, 0);
    make_window(0, " VOR SCIENCE - [Clear Score File] ", 0, 0, 24, 78, 1);
    make_window(9, "", 1, 1, 23, 77, 0);
    make_window(1, "", 21, 37, 23, 60, 0);
    show_window(0);
    for (const text_line &line : explanation) {
        window_xy(0, line.row, 8);
        window_puts(0, line.text, ATTR_CYAN);
    }
    window_xy(0, 21, 0);
    window_puts(0, question_line, ATTR_NORMAL);
}

// The No/Yes choice: true for Yes.
bool choose_clear()
{
    static const int rows[2] = {21, 21};
    selector s = {rows, choice_columns, 2, "ny", SCAN_LEFT, SCAN_RIGHT, SELECT_STAY, nullptr, nullptr, -1};
    return select_choice(s, 0) == 1;
}

void show_progress_word(const char *word)
{
    clear_window(0);
    show_window(9);
    window_xy(9, 12, 30);
    window_puts(9, word, ATTR_LIGHT_RED);
}

// Reads the name into name; false when the student pressed Esc.
bool enter_name(char *name)
{
    show_window(1);
    window_xy(0, 21, 17);
    window_puts(0, "Enter Student Name: ", ATTR_NORMAL);
    int length = 0;
    name[0] = 0;
    while (length < MAX_NAME) {
        int column_before = window_column(1);
        uint16_t key = window_getchx(1);
        int ch = key & 0xFF;
        if (ch == 13) break;
        if (ch == 27) return false;
        if (ch == 8) {
            if (length > 0) name[--length] = 0;
        } else if (ch == 0) {
            if (length > 0) name[--length] = 0;
            window_step_back(1);
        } else if (ch >= 32 && ch <= 122) {
            name[length++] = static_cast<char>(ch);
            name[length] = 0;
        } else if (window_column(1) > column_before) {
            window_step_back(1);  // not a name character: take its echo back
        }
    }
    return true;
}

}  // namespace

int main()
{
    lock_workspace();  // before the screen is taken: a second copy here says so plainly
    start_up_checks(PROGRAM_VORNAME, NO_WORK_BUFFERS);
    char name[MAX_NAME + 1];
    for (;;) {
        draw_dialog();
        if (!choose_clear()) exit(EXIT_BACK);
        show_progress_word("C L E A R I N G");
        remove_window(9, 0);
        if (!enter_name(name)) exit(EXIT_BACK);
        if (name[0]) break;
    }
    show_progress_word("U P D A T I N G");
    fresh_scores(name);
    write_scores();
    exit(EXIT_BACK);
}
