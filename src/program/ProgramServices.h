#pragma once
// The program as a whole: the one place where each subsystem registers the
// services that the application shell calls (AppServices).
namespace Program {

// Registers every service with AppServices. main calls it once, before the
// application object starts; each subsystem adds its registration here.
void RegisterAppServices();
// Hands the main window the schema dialogs (rename, table designer, view
// editor); part of RegisterAppServices.
void RegisterSchemaDialogs();

} // namespace Program
