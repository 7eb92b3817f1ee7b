// Writes the bench suite's positions: the engine plays itself from random
// openings, and positions along the way where the side to move faces a real
// search (neither trivial nor huge, under both depth-limit tables) and no five
// stands on the board are kept as BOARD blocks, the mover's stones as owner 1.
//
//   zelvora-make-positions OUTDIR [COUNT [SEED]]
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "classic/board.h"
#include "session.h"

namespace {

using namespace classic;

using Stone = std::pair<int, int>; // protocol coordinates, 0 to 19

constexpr uint64_t FewestNodes = 1000;
constexpr uint64_t MostNodes = 10000;

std::string BoardBlock(const std::vector<Stone>& stones) {
    // The side to move is the engine; stones alternate from the first player.
    const size_t mover = stones.size() % 2;
    std::string text = "BOARD\n";
    for (size_t i = 0; i < stones.size(); ++i)
        text += std::to_string(stones[i].first) + "," + std::to_string(stones[i].second) + "," +
                (i % 2 == mover ? "1" : "2") + "\n";
    return text + "DONE\n";
}

Decision Decide(const std::vector<Stone>& stones, int turnTimeout) {
    const std::string session = "START 20\nINFO timeout_turn " + std::to_string(turnTimeout) +
                                "\nINFO timeout_match 0\n" + BoardBlock(stones) + "END\n";
    const std::vector<Decision> decisions = RunSession(session, false);
    return decisions.empty() ? Decision{} : decisions.back();
}

bool HasFive(const std::vector<Stone>& stones) {
    Board board{};
    ResetBoard(board);
    for (size_t i = 0; i < stones.size(); ++i)
        board[stones[i].first + 1][stones[i].second + 1] = i % 2 == 0 ? CellOwn : CellOpponent;
    for (const Stone& stone : stones) {
        CandidateMove cell;
        cell.x = stone.first + 1;
        cell.y = stone.second + 1;
        if (FiveInRow(board[cell.x][cell.y], board, cell) == 1)
            return true;
    }
    return false;
}

bool Occupied(const std::vector<Stone>& stones, Stone cell) {
    for (const Stone& stone : stones)
        if (stone == cell)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zelvora-make-positions OUTDIR [COUNT [SEED]]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int wanted = argc > 2 ? std::stoi(argv[2]) : 48;
    std::mt19937 random(argc > 3 ? static_cast<uint32_t>(std::stoul(argv[3])) : 20240611u);

    int written = 0;
    for (int played = 0; written < wanted && played < 10 * wanted; ++played) {
        // A random opening of two to six stones around the middle.
        std::vector<Stone> stones;
        const int openingStones = 2 + static_cast<int>(random() % 5);
        while (static_cast<int>(stones.size()) < openingStones) {
            const Stone cell{6 + static_cast<int>(random() % 8),
                             6 + static_cast<int>(random() % 8)};
            if (!Occupied(stones, cell))
                stones.push_back(cell);
        }
        const int playTimeout = played % 2 == 0 ? 5000 : 10000;
        size_t lastKept = 0;
        int keptInGame = 0;
        while (stones.size() < 80 && written < wanted && !HasFive(stones)) {
            if (stones.size() >= 14 && keptInGame < 2 && stones.size() >= lastKept + 10 &&
                random() % 4 == 0) {
                const Decision plain = Decide(stones, 5000);
                const Decision flagged = Decide(stones, 10000);
                if (plain.nodes >= FewestNodes && plain.nodes <= MostNodes &&
                    flagged.nodes >= FewestNodes && flagged.nodes <= MostNodes) {
                    char name[64];
                    std::snprintf(name, sizeof name, "%s/p%02d.txt", folder.c_str(), ++written);
                    std::ofstream(name) << BoardBlock(stones);
                    std::printf("%s: game %d, %zu stones, nodes %llu / %llu\n", name, played,
                                stones.size(), static_cast<unsigned long long>(plain.nodes),
                                static_cast<unsigned long long>(flagged.nodes));
                    lastKept = stones.size();
                    ++keptInGame;
                }
            }
            const Decision move = Decide(stones, playTimeout);
            int x = -1;
            int y = -1;
            if (std::sscanf(move.reply.c_str(), "%d,%d", &x, &y) != 2 || Occupied(stones, {x, y}))
                break;
            stones.emplace_back(x, y);
        }
    }
    std::printf("%d positions written\n", written);
    return written == wanted ? 0 : 1;
}
