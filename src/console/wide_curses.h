#pragma once

// ncursesw with its wide-character interface, for the terminal backend only.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
