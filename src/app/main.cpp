// kodex: the reader of the collection of legal acts.
#include "app/program.h"

int main(int argc, char** argv) { return kodex::app::runKodex(argc, argv); }
