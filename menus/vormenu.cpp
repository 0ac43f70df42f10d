// vormenu: the main menu without the opening screens, the program the
// skill-builder menu returns to.
#include "menus.h"

void wait_space() {}

int main() { run_main_menu(false); }
