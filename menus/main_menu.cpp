// The main menu of the suite: on every pass the score file is read, the
// student's name and session status shown, the options the status allows
// marked, and the chosen program started.
#include "present/picture.h"
#include "data/score.h"
#include "kit/kit.h"
#include "menus.h"
#include "platform/platform.h"

#include <cstdlib>

namespace {

struct menu_option {
    const char *text;
    const char *program;
};
// The position in this table is the option number used by status_table, option_rows and
// OPTION_SKILL_BUILDER, so the order must agree in all of them.
const menu_option menu_options[6] = {
    {" ** A.  Test Mode\n\n", "vortest.exe"},
    {" ** B.  Explanation Mode\n\n", "vorexpl.exe"},
    {" ** C.  Tutorial Mode\n\n", "vortutor.exe"},
    {" ** D.  Score & Analysis\n\n", "vorscore.exe"},
    {" ** E.  Enter Name \\ Clear Score File\n\n", "vorname.exe"},
    {" ** F.  Skill Builder Exercises\n\n", "vorskmnu.exe"},
};
constexpr int OPTION_SKILL_BUILDER = 5;
const int option_rows[6] = {5, 7, 9, 11, 13, 15};

// Letters and options run in parallel, because select_choice returns the position of the letter.
// In the first entry 'e' is the third letter, returns 2, and options[2] is 4, the Enter Name
// program.
struct status_entry {
    int count;        // options allowed; 0: none of its own
    int options[4];   // in display order
    const char *letters;
};
// By session status; the texts are the score file's status_texts.
const status_entry status_table[STATUS_CODES] = {
    {4, {0, 2, 4, 5}, "acef"},
    {3, {0, 4, 5}, "aef"},
    {0, {}, ""},
    {0, {}, ""},
    {4, {1, 3, 4, 5}, "bdef"},
    {3, {2, 4, 5}, "cef"},
    {0, {}, ""},
    {0, {}, ""},
    {4, {1, 3, 4, 5}, "bdef"},
};

struct title_line {
    int row, col, attribute;
    const char *text;
};
const title_line title_screen[9] = {
    {5, 36, ATTR_LIGHT_GREEN, "VOR LEARNING"},
    {7, 29, ATTR_NORMAL, "VOR SCIENCE  -  TEST #2"},
    {9, 16, ATTR_NORMAL, "Science Reasoning Practice for College Entrance"},
    {11, 29, ATTR_LIGHT_GREEN, "Copyright (c) 2026"},
    {13, 27, ATTR_CYAN, "All rights reserved."},
    {15, 13, ATTR_CYAN, "Produced by the VOR SCIENCE development team for"},
    {16, 13, ATTR_CYAN, "students preparing for college-entrance examinations."},
    {18, 13, ATTR_CYAN, "No part of this program may be reproduced or copied"},
    {19, 13, ATTR_CYAN, "without the written permission of VOR LEARNING."},
};

void opening_screens()
{
    if (pictures_ready()) show_logo();
    clear_screen();
    set_cursor(0, 0);
    make_window(0, "", 0, 0, 24, 78, 0);
    show_window(0);
    clear_window(0);
    for (const title_line &line : title_screen) {
        window_xy(0, line.row, line.col);
        window_puts(0, line.text, line.attribute);
    }
    window_xy(0, 22, 0);
    window_puts(0, " <SPACE BAR> START            \n", ATTR_NORMAL);
    for (;;) {
        int ch = window_getche(0) & 0xFF;
        if (ch == 27) end_program(EXIT_TITLE);
        if (ch == ' ') break;
    }
    remove_window(0, 1);
}

}  // namespace

[[noreturn]] void run_main_menu(bool opening)
{
    lock_workspace();  // before the screen is taken: a second copy here says so plainly
    start_up_checks(opening ? PROGRAM_VORSTART : PROGRAM_VORMENU, HELP_WORK_BUFFERS);
    load_help_file("menu1.hlp", help_line_buffer());
    if (opening) opening_screens();
    const status_entry *allowed = &status_table[0];
    for (;;) {
        read_scores(KEEP_STATUS);
        int status = scores.session_status;
        bool known = status >= 0 && status <= 8;
        // A status without options of its own offers those of a fresh start.
        allowed = known && status_table[status].count ? &status_table[status] : &status_table[0];
        clear_screen();
        set_cursor(0, 0);
        make_window(0, " VOR SCIENCE MENU : TEST #2 ", 0, 0, 24, 78, 1);
        show_window(0);
        clear_window(0);
        window_xy(0, 1, 0);
        window_puts(0, "STATUS:  ", ATTR_NORMAL);
        window_xy(0, 1, 9);
        window_puts(0, known ? status_texts[status] : " ", ATTR_CYAN);
        window_xy(0, 3, 0);
        window_puts(0, "STUDENT: ", ATTR_NORMAL);
        window_xy(0, 3, 9);
        window_puts(0, scores.student_name, ATTR_CYAN);
        for (int i = 0; i < 6; i++) {
            window_xy(0, option_rows[i], 22);
            window_puts(0, menu_options[i].text, ATTR_NORMAL);
        }
        int rows[4];
        for (int i = 0; i < allowed->count; i++) {
            rows[i] = option_rows[allowed->options[i]];
            window_xy(0, rows[i], 23);
            window_puts(0, "[ ]", ATTR_NORMAL);
        }
        int choice = choose_option(rows, allowed->count, allowed->letters, "                              \n",
                                   " <ESC> EXIT :  <F1> HELP      \n");
        if (choice == RESULT_LEAVE) {
            remove_window(0, 1);
            clear_screen();
            end_program(EXIT_BACK);
        }
        int option = allowed->options[choice];
        remove_window(0, 1);
        if (option == OPTION_SKILL_BUILDER) {
            const char *argv[] = {"vorskmnu.exe", "execl", "two", nullptr};
            program_replace(menu_options[option].program, argv);
            end_program(EXIT_FATAL);
        }
        const char *argv[] = {"exec", nullptr};
        run_child(menu_options[option].program, argv);
    }
}
