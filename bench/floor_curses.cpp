// The least a curses program does for a first frame: the terminal taken, the
// main menu's text put on one screen, one refresh, then a key awaited. The
// benchmark measures the suite's first frames against it.
#include <clocale>
#include <ncursesw/curses.h>

int main()
{
    setlocale(LC_CTYPE, "");
    initscr();
    cbreak();
    noecho();
    curs_set(0);
    box(stdscr, 0, 0);
    mvaddstr(0, 24, " VOR SCIENCE MENU : TEST #2 ");
    mvaddstr(2, 1, "STATUS:  No options in progress");
    mvaddstr(4, 1, "STUDENT: NEW STUDENT");
    const char *items[] = {"[X]A.  Test Mode", "** B.  Explanation Mode", "[ ]C.  Tutorial Mode",
                           "** D.  Score & Analysis", "[ ]E.  Enter Name \\ Clear Score File",
                           "[ ]F.  Skill Builder Exercises"};
    for (int i = 0; i < 6; i++) mvaddstr(6 + 2 * i, 23, items[i]);
    refresh();
    getch();
    endwin();
    return 0;
}
