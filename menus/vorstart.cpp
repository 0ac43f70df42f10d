// vorstart: the suite's opening program. The logo, the title screen, then the
// main menu.
#include "menus.h"

int main() { run_main_menu(true); }
