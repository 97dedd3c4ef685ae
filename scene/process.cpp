#include "scene/process.h"

#include <ostream>

void process_c::Dump(std::ostream &out) { out << "PROCESS \"" << GetName() << "\"\n"; }
