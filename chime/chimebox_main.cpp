/*
 * Passes the joined arguments to RunChimebox and exits with its result.
 */
#include "chime/chimebox.h"
#include "chime/command_line.h"

int main(int argc, char** argv) {
  return chime::RunChimebox(chime::CommandTail(argc, argv));
}
