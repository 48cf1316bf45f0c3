// Selvane: a spiral galaxy and a star field in a 400 by 400 window.
#include "entry.h"

int main() { return selvane::RunSelvane(selvane::platform::TSystemServices::Default()); }
