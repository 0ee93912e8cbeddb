// The menus the window loads at start-up: the main menu (resource 330) and
// the right-button popup (resource MouseMenu).
#pragma once
#include "app/shell/menu.h"

// Positions of the main menu's popups that the program keeps.
enum : int { MENU_POS_FILE = 0, MENU_POS_EDIT = 1, MENU_POS_OPTIONS = 2, MENU_POS_WINDOW = 5 };

HMENU LoadMainMenu();
// A menu bar with one untitled popup, as the resource holds it.
HMENU LoadMouseMenu();
