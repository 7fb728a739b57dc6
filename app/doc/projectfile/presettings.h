// Presettings files (".tks": the scaffold settings of stripe 0 alone), the
// viewer export (".slv": the project with its rigged scaffold, articles and
// constructions), their default names, the built-in presettings that stand
// in when no presettings file can be read, and how loaded presettings are
// merged into a project's stripe settings.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/doc/document_lists.h"
#include "app/doc/projectfile/project_file.h"

// Stripe 0 of manufacturer 1, system 2 with the default distances, bay
// lengths, level/field kinds and extensions.  Y_Abs is the default wall
// height (metres) in millimetres less 1300.
std::unique_ptr<TStripeSettings> MakeBuiltInPresettings(float wallDefaultHeight);

// <folder>/Sys<mm><ss>.tks with manufacturer and system as two lower-case
// hexadecimal digits each: the presettings of a modular system.
std::filesystem::path SystemPresettingsPath(const std::filesystem::path& programFolder,
                                            int manufactNo, int systemNo);
// <folder>/m<manufacturer>-s<system, two digits>.tks: the name the
// presettings export offers; 0 and 0 without settings.
std::filesystem::path PresettingsExportPath(const std::filesystem::path& programFolder,
                                            const TStripeSettings* settings0);
// <folder>/<document title without folder and extension>.slv.
std::filesystem::path ViewerExportPath(const std::filesystem::path& programFolder,
                                       std::string_view documentTitle);

// Reads a presettings (or project) file in presettings mode: its first
// complete stripe settings, or null when the file cannot be read, holds none
// or is damaged before its first settings (a date out of range).  Nothing
// else of the file is kept.
std::unique_ptr<TStripeSettings> ReadPresettingsFile(const std::filesystem::path& path);

// Loads presettings from `path` (none: no file, no message), falling back to
// the built-in presettings after message 208 when the file cannot be read or
// holds no settings, and merges them:
// - a project without settings takes them as settings 0, with the default
//   optimise articles;
// - stripe > 0 of an existing slot: the scaffold part goes to that stripe's
//   settings, whose distances stay (returns them, null for an empty slot);
// - otherwise: the system settings go to settings 0 and the scaffold part to
//   every other stripe's settings (returns settings 0).
// The caller resets whatever the presettings dialogs remember.
TStripeSettings* LoadPresettingsFile(c_StripeSettingsArray& settings,
                                     const std::filesystem::path* path, int stripe,
                                     float wallDefaultHeight);

// The merge of LoadPresettingsFile with settings already read (null: no
// change, null returned).
TStripeSettings* MergePresettings(c_StripeSettingsArray& settings,
                                  std::unique_ptr<TStripeSettings> loaded, int stripe);

// Writes `text` to `path` atomically; message 208 and false when it cannot.
bool SaveProjectText(const std::filesystem::path& path, std::string_view text);

// The presettings and viewer exports without their dialogs: the variant of
// the project written to `path` (atomically; message 208 and false when the
// file cannot be written).  The document does not change.
bool ExportProjectFile(const std::filesystem::path& path, const ProjectFileSource& source,
                       ProjectFileKind kind);
