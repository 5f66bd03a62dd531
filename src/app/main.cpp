// SORVEN 02. The show takes no options: everything is chosen in its setup dialog.
#include "app/app.h"

int main() { return brixMain(); }
