/*
 * Passes the joined arguments to RunChimeset and exits with its result.
 */
#include "chime/chimeset.h"
#include "chime/command_line.h"

int main(int argc, char** argv) {
  return chime::RunChimeset(chime::CommandTail(argc, argv));
}
