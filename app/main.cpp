// Mailvane: one window over a temporary mailbox.
#include "app/DataDirectory.h"
#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "service/ServiceSettings.h"

int main(int, char** argv) {
  mailvane::ProgramStart start(argv[0]);
  // The service and proxy named in config.ini, else the built-in ones.
  const std::string configPath =
      mailvane::ToFileSystemPath(mailvane::DefaultDataDirectory()) + "/config.ini";
  mailvane::MainWindow window(mailvane::ApplyServiceSettings(mailvane::BuiltInEndpoints(), configPath));
  window.show();
  return start.Run();
}
