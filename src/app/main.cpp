// The program's entry: everything happens in run().
#include "app/Run.hpp"

int main() { zarn::run(); }
