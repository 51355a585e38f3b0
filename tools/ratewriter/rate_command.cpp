/*
 * Parses ratewriter's arguments into a Command and carries it out against the shared rate block.
 * parse_command_line turns each argument into a flag or a rate in tenths and rejects lines that
 * give both or neither of a RATE and --show. run then either prints the block's state through
 * show, or opens or creates the block, writes the tenths and, with --hold, calls the caller's wait
 * so that the block stays open until wait returns. Every line that cannot be run ends in a
 * base::Error naming what to change.
 */
#include "tools/ratewriter/rate_command.h"

#include "contracts/rate_block.h"
#include "platform/base/error.h"
#include "platform/base/format.h"

#include <cstdlib>

namespace tuvi::ratewriter {

using contracts::RateBlock;

const char* const k_usage =
    "usage: ratewriter RATE [--hold]\n"
    "       ratewriter --show\n"
    "\n"
    "Sets the playing rate of every speed filter (Velotune) of this user through their shared\n"
    "rate block; the filters take it from their next media sample on.\n"
    "\n"
    "  RATE      0.5 (half speed) to 8.0 (eight times as fast), in steps of 0.1\n"
    "  --hold    keep the rate block until interrupted (Ctrl-C), so that filters made later\n"
    "            find the rate; without it the block goes when no filter holds it\n"
    "  --show    print the rate and the block's nine words in decimal\n"
    "  --help    this text\n"
    "\n"
    "Exit status: 0 done, 2 the command could not be carried out (the message says why).\n";

namespace {

const std::string k_see_help = "; see ratewriter --help";

// strtod stops at the first character that cannot belong to a number, so the '\0' test rejects
// trailing text such as "1.5x", and the empty test rejects "". Whether the value lies in range and
// on a step is left to contracts::rate_tenths; its empty answer becomes the error here.
int parse_tenths(const std::string& text)
{
    char* end = nullptr;
    const double rate = std::strtod(text.c_str(), &end);
    const std::optional<int> tenths = text.empty() || *end != '\0' ? std::nullopt : contracts::rate_tenths(rate);
    if (!tenths)
        throw base::Error("RATE must be a number from 0.5 to 8.0 in steps of 0.1, not '" + text + "'");
    return *tenths;
}

void show(std::ostream& out)
{
    // Opening only an existing block means that showing never creates one.
    const auto block = RateBlock::open_existing();
    if (!block)
        throw base::Error("there is no rate block: no speed filter or writer holds one");
    const int difference = block->difference();
    // When played_rate gives no rate for the difference, the raw difference is printed instead.
    if (const std::optional<double> rate = contracts::played_rate(difference))
        out << base::format("rate %.1f\n", *rate);
    else
        out << "rate none (w5 - w2 is " << difference << "; the next filter sample resets it to 1.0)\n";
    out << "words";
    for (const std::int16_t word : block->words())
        out << ' ' << word;
    out << '\n';
}

}

Command parse_command_line(const std::vector<std::string>& arguments)
{
    Command command;
    for (const std::string& argument : arguments) {
        // --help returns at once, so arguments after it, even invalid ones, are not checked.
        if (argument == "--help" || argument == "-h") {
            command.help = true;
            return command;
        }
        if (argument == "--show")
            command.show = true;
        else if (argument == "--hold")
            command.hold = true;
        else if (argument.size() > 1 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9'))
            throw base::Error("unknown option '" + argument + "'" + k_see_help);
        else if (command.tenths)
            throw base::Error("one RATE only, not also '" + argument + "'" + k_see_help);
        else
            command.tenths = parse_tenths(argument);
    }
    // The two sides are equal when both are given or neither: "--show 2.0" has show and a rate, an
    // empty line has neither.
    if (command.show == command.tenths.has_value())
        throw base::Error("give either a RATE or --show" + k_see_help);
    if (command.show && command.hold)
        throw base::Error("--hold goes with a RATE, not with --show" + k_see_help);
    return command;
}

void run(const Command& command, std::ostream& out, std::ostream& notes, const std::function<void()>& wait)
{
    if (command.show) {
        show(out);
        return;
    }
    // The block stays open while `block` lives, which is why wait is called inside this function.
    const auto block = RateBlock::open_or_create();
    block->set_tenths(*command.tenths);
    const double rate = contracts::tenths_rate(*command.tenths);
    if (command.hold) {
        notes << base::format("ratewriter: holding the rate block at %.1f until interrupted\n", rate) << std::flush;
        wait();
    } else if (!block->existed()) {
        notes << "ratewriter: no speed filter holds the rate block, so it goes again now; --hold keeps it\n";
    }
}

}
