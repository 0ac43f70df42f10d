// vorskmnu: the skill-builder menu. Starts the exercise program for one of the
// three passage kinds; Esc goes back to the main menu.
#include "data/score.h"
#include "kit/kit.h"
#include "menus.h"
#include "platform/platform.h"

#include <cstdlib>

namespace {

struct skill_option {
    const char *text;
    int row;
    const char *arguments[4];
};
const skill_option skill_options[3] = {
    {" [ ] A.  Conflicting Viewpoint\n", 3, {"1", "1", "2", "09"}},
    {" [ ] B.  Research Summary     \n", 5, {"2", "3", "4", "09"}},
    {" [ ] C.  Data Representation  \n", 7, {"3", "5", "6", "09"}},
};
const int skill_rows[3] = {3, 5, 7};

}  // namespace

int main()
{
    lock_workspace();  // before the screen is taken: a second copy here says so plainly
    start_up_checks(PROGRAM_VORSKMNU, HELP_WORK_BUFFERS);
    load_help_file("menu1.hlp", help_line_buffer());
    for (;;) {
        clear_screen();
        set_cursor(0, 0);
        make_window(0, " VOR SCIENCE SKILL BUILDER MENU ", 0, 0, 24, 78, 1);
        show_window(0);
        clear_window(0);
        for (const skill_option &o : skill_options) {
            window_xy(0, o.row, 22);
            window_puts(0, o.text, ATTR_NORMAL);
        }
        int choice = choose_option(skill_rows, 3, "abc", "                           \n",
                                   " <ESC> EXIT :  <F1>  HELP  \n");
        remove_window(0, 1);
        if (choice == RESULT_LEAVE) {
            clear_screen();
            const char *argv[] = {"vormenu.exe", "execl", "two", nullptr};
            program_replace("vormenu.exe", argv);
            end_program(EXIT_BACK);
        }
        const skill_option &o = skill_options[choice];
        const char *argv[] = {"exec", o.arguments[0], o.arguments[1], o.arguments[2], o.arguments[3], nullptr};
        run_child("vorskill.exe", argv);
    }
}
