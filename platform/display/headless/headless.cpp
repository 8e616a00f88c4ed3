// The headless backend: the picture lives in memory only; snapshots show it.
#include "pc/display.h"

namespace pc {
namespace {

class Headless final : public Backend {
public:
    bool open(const std::string&, int, int) override { return true; }
    void close() override {}
    void show(const Picture&) override {}
    void pump(HostInput&, int) override {}
    bool is_window() const override { return false; }
    void set_title(const std::string&) override {}
    void hide_pointer_over_picture(bool) override {}
    void tone(unsigned) override {}
};

} // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<Headless>(); }

} // namespace pc
