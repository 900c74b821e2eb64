#pragma once

#include <string>

#include "output_files/native_file.h"
#include "output_files/work_file.h"

/// Where the finished macro goes, and what was found there when it was chosen.
struct Destination {
  enum class Rule {
    /// MySettings.bas, the program's own file: a link there is replaced by
    /// the macro itself, never followed; only a regular file is replaced.
    OwnFile,
    /// A name the user chose that held a file, and was asked about: the
    /// regular file it led to then, at `target`, and none other.
    ChosenExisting,
    /// A name the user chose that held nothing: nothing that appears there
    /// since is replaced.
    ChosenNew,
  };
  Rule rule = Rule::OwnFile;
  std::string path;                    // as named in messages
  std::string target;                  // ChosenExisting: the full path of the file it led to
  native_file::FileIdentity identity;  // ChosenExisting: that file's
  std::string refusal;                 // why it may not be written, found when chosen
};

/// The program's own file at `path`.
Destination OwnDestination(const std::string& path);

/// A name the user chose, as it is now: a name with nothing there, or one
/// that leads to a regular file, whose full path and identity are kept. A
/// link to anything else, or to nothing, is kept as a refusal that the
/// delivery reports.
Destination ChosenDestination(const std::string& path);

/// Copies exactly the bytes of the finished macro in `work` onto
/// `destination` and closes `work`. The destination holds either its
/// earlier bytes or the complete macro, never a part: the macro is written
/// beside it and then put in its place in one step, with the permissions of
/// the regular file it replaces. A device, FIFO, socket or folder is never
/// replaced, nor a chosen file that is no longer the one chosen. A
/// destination that is the work file itself is left as it is, holding the
/// macro. Failures throw FileError.
void DeliverMacro(WorkFile& work, const Destination& destination);

/// To the program's own file at `path`.
void DeliverMacro(WorkFile& work, const std::string& path);
