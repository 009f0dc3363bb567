// The program's entry: everything happens in run().
#include "lib/Run.hpp"

int main() { zarn::run(); }
