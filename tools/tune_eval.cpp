// Fits Plus's cell worths under a rule to games: reads match tool game
// records, replays the quiet positions of the games under that rule, fits
// the logistic scale K with the prior worths, then the worths (from the
// prior and held towards it) and writes the data file the engine compiles
// in, src/plus/eval_weights_RULE.inc.
//
//   zelvora-tune-eval [--rule 0|1|4|8] [--prior hand|current] [--lambda L]
//                     [--iterations N] [--rate R] [--holdout M] [--out FILE]
//                     GAMES.pgn ...
//
// The prior is the hand-set worths (the default) or, with --prior current,
// the ones the engine plays with now, so that a fit on fewer games keeps
// what the earlier fits' games taught. Every M-th game pair (default 10) is
// held out: its positions only measure the fit. Without --out the file is
// not written.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "plus/rules.h"
#include "tuner/tuner.h"

namespace {

int Usage() {
    std::cerr << "usage: zelvora-tune-eval [--rule 0|1|4|8] [--prior hand|current] "
                 "[--lambda L] [--iterations N] [--rate R] [--holdout M] [--out FILE] "
                 "GAMES.pgn ...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    tuner::FitOptions options;
    options.lambda = 1e-6;
    int holdout = 10;
    plus::Rule rule = plus::Rule::Freestyle;
    tuner::Prior priorKind = tuner::Prior::HandSet;
    std::string out;
    std::vector<std::string> files;
    std::string command = "zelvora-tune-eval";
    for (int i = 1; i < argc; ++i)
        command += std::string(" ") + argv[i];
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--rule" && value)
            rule = tuner::RuleOfNumber(std::atoi(argv[++i]));
        else if (a == "--prior" && value &&
                 (std::string(argv[i + 1]) == "hand" || std::string(argv[i + 1]) == "current"))
            priorKind =
                std::string(argv[++i]) == "current" ? tuner::Prior::Current : tuner::Prior::HandSet;
        else if (a == "--lambda" && value)
            options.lambda = std::atof(argv[++i]);
        else if (a == "--iterations" && value)
            options.iterations = std::atoi(argv[++i]);
        else if (a == "--rate" && value)
            options.rate = std::atof(argv[++i]);
        else if (a == "--holdout" && value)
            holdout = std::atoi(argv[++i]);
        else if (a == "--out" && value)
            out = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            files.push_back(a);
    }
    if (files.empty() || holdout < 2)
        return Usage();

    const plus::RuleTables& tables = plus::TablesFor(rule);
    const bool split = tuner::ColoursSplit(tables);
    std::vector<tuner::Sample> train, test;
    int games = 0, skipped = 0;
    for (const std::string& file : files) {
        std::ifstream in(file);
        if (!in) {
            std::cerr << "cannot read " << file << "\n";
            return 1;
        }
        for (const tuner::GameRecord& game : tuner::ReadGames(in)) {
            if (game.rule != rule) {
                ++skipped;
                continue;
            }
            std::vector<tuner::Sample> samples = tuner::SamplesOf(game, split);
            // Whole game pairs are held out: a pair's two games may repeat
            // each other move for move.
            auto& into = (games++ / 2) % holdout == holdout - 1 ? test : train;
            into.insert(into.end(), samples.begin(), samples.end());
        }
    }
    std::printf("games %d (other rules %d), positions %zu fitted, %zu held out\n", games, skipped,
                train.size(), test.size());

    const std::vector<double> prior = tuner::PriorOf(tables, priorKind);
    const char* priorName = priorKind == tuner::Prior::Current ? "current" : "hand-set";
    options.scale = tuner::FitScale(train, prior);
    const double trainBefore = tuner::Loss(train, prior, options.scale);
    const double testBefore = tuner::Loss(test, prior, options.scale);
    std::printf("K %.6g; %s loss %.6f fitted, %.6f held out\n", options.scale, priorName,
                trainBefore, testBefore);
    const std::vector<double> fitted = tuner::Fit(train, prior, options);
    const plus::EvalWeights black = tuner::ToWeights(fitted, plus::Black, split);
    const plus::EvalWeights white = tuner::ToWeights(fitted, plus::White, split);
    const std::vector<double> rounded = tuner::ToVector(black, white);
    const double trainAfter = tuner::Loss(train, rounded, options.scale);
    const double testAfter = tuner::Loss(test, rounded, options.scale);
    std::printf("tuned loss %.6f fitted, %.6f held out (lambda %g, %d iterations)\n", trainAfter,
                testAfter, options.lambda, options.iterations);
    if (out.empty())
        return 0;

    std::ostringstream header;
    const char* ruleName = rule == plus::Rule::Freestyle  ? "Freestyle"
                           : rule == plus::Rule::Standard ? "Standard"
                           : rule == plus::Rule::Caro     ? "Caro"
                                                          : "Renju";
    header << "Plus's " << ruleName << " cell worths by pattern combination (PatternCombo),\n"
           << "for the side to move and the side that waits, and the tempo"
           << (split ? ", for each colour" : "") << "; made by\n"
           << "  " << command << "\n"
           << "from " << games << " games: " << train.size() << " quiet positions fitted, "
           << test.size() << " held out.\n"
           << "Logistic scale K " << options.scale << "; mean squared error against the games'\n"
           << "results: " << priorName << " " << trainBefore << " / " << testBefore
           << " (held out), tuned " << trainAfter << " / " << testAfter << ".";
    std::ofstream file(out);
    std::vector<std::pair<std::string, plus::EvalWeights>> named;
    if (split) {
        named = {{std::string(ruleName) + "BlackWeights", black},
                 {std::string(ruleName) + "WhiteWeights", white}};
    } else {
        named = {{std::string(ruleName) + "Weights", black}};
    }
    file << tuner::WeightsFile(named, header.str());
    return file ? 0 : 1;
}
