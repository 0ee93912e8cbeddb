// Random host output by a grammar of what hosts send: text runs, controls,
// escape and control sequences with random parameters, printer passages,
// device-control and host strings, 8-bit controls. The same seed gives the
// same bytes, so a soak that shows a fault can be replayed.
#pragma once
#include <cstdint>
#include <random>
#include <string>

class EscapeGrammar {
  public:
    explicit EscapeGrammar(std::uint32_t seed) : random_(seed) {}
    // About bytes of output (whole pieces, so it may run a little over).
    std::string Next(std::size_t bytes);

  private:
    int below(int n) { return int(random_() % unsigned(n)); }
    void text(std::string& out);
    void control(std::string& out);
    void escape(std::string& out);
    void controlSequence(std::string& out);
    void printerPassage(std::string& out);
    void deviceControl(std::string& out);
    void hostString(std::string& out);
    void parameters(std::string& out);
    std::mt19937 random_;
};
