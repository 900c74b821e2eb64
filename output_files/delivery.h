#pragma once

#include <string>

#include "output_files/work_file.h"

/// Copies the finished macro in `work` onto `destination` and closes `work`.
/// The destination holds either its earlier bytes or the complete macro,
/// never a part: the macro is written beside it and then put in its place in
/// one step, with the permissions the old file had. A link is followed, so it
/// goes on leading to the macro. A destination that is the work file itself
/// is left as it is, holding the macro. Failures throw FileError.
void DeliverMacro(WorkFile& work, const std::string& destination);
