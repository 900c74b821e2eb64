#pragma once

#include <memory>
#include <optional>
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
  std::string path;  // as named in messages
  /// The folder that the macro goes into, held since it was known, and the
  /// name there: for ChosenExisting those of the file the name led to.
  std::shared_ptr<const native_file::HeldFolder> folder;
  std::string name;
  /// ChosenExisting: the very file asked about.
  std::shared_ptr<const native_file::HeldFile> file;
  /// Why it may not be written, found when chosen: never asked about.
  std::string refusal;
  bool unknown = false;  // the name itself could not be looked at
};

/// The program's own files, which a chosen name may not lead to.
struct OwnFiles {
  std::optional<native_file::FileIdentity> program;   // the running executable
  std::optional<native_file::FileIdentity> workFile;  // MySettings.dat
};

/// The program's own file at `path`, in `folder` when it is the program
/// folder already held (a null one is opened here).
Destination OwnDestination(const std::string& path,
                           std::shared_ptr<const native_file::HeldFolder> folder = nullptr);

/// A name the user chose, as it is now, reached by one walk under the link
/// rule (native_file::WalkToName): a name with nothing there, or one that
/// leads to a regular file other than the program's `own`, which is held
/// from now on, with the folder the walk ended in. A link the rule does not
/// follow, a link to nothing, what is not a regular file and the program's
/// own files are kept as a refusal that the delivery reports.
Destination ChosenDestination(const std::string& path, const OwnFiles& own = {});

/// Puts exactly the bytes of the finished macro, as `work` kept them in
/// memory and found them in its file, at `destination`, and closes `work`.
/// The destination holds either its earlier bytes or the complete macro,
/// never a part: the macro is written into a new file of this user's alone
/// in the destination's folder, which gets its final permissions (those of
/// the regular file it replaces) once it holds the macro, and is then put
/// in its place in one step; where the system can, by trading names with the
/// very file found there at the last look, undone if another came out (a
/// file of someone else's that came out is kept under the new file's
/// temporary name, and the message names it). A device, FIFO, socket or folder is never
/// replaced, nor a chosen file that is no longer the one chosen, nor
/// anything in a folder that is no longer at its path; a name that does not
/// lead to the new file afterwards is a failure. A destination that is the
/// work file itself is left as it is, holding the macro. Failures throw
/// FileError.
void DeliverMacro(WorkFile& work, const Destination& destination);

/// To the program's own file at `path`.
void DeliverMacro(WorkFile& work, const std::string& path);
