#include "app/qt/pallvane_app.h"

int main(int argc, char** argv) {
  pallvane::CPallvaneApp app(argc, argv);
  return app.Run();
}
