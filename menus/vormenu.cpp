// vormenu: the main menu without the opening screens, the program the
// skill-builder menu returns to.
#include "menus.h"

int main() { run_main_menu(false); }
