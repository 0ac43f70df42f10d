// vorstart: the suite's opening program. The logo, the title screen, then the
// main menu.
#include "menus.h"

void wait_space() {}

int main() { run_main_menu(true); }
