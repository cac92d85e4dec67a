/*
 * Turns a schema into geometry in three steps: MeasureBoxes sizes the boxes, Layout gives them
 * places and the links their bends, and Route draws one link's line through those. Layout splits
 * the schema into connected groups, LayOutGroup places a group from its own corner, and LayOutAll
 * shifts the groups into rows. Shapes and places run parallel to the schema's boxes, and bends to
 * its links, so they must all belong to the same schema. Within a group the steps depend on their
 * order: cycles are broken before layers are numbered, layers come before placeholders, and the
 * order in a layer is final before heights are computed.
 */
#include "diagram/DiagramLayout.h"

#include "platform/Yield.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Diagram {
namespace {

// Wider than two stubs, so the stubs of a link between neighbouring layers do not meet: 90 less 2
// * 16 leaves 58 for the slanted part.
constexpr double kLayerGap = 90;
constexpr double kBoxGap = 28;
constexpr double kPassGap = 10;
constexpr double kPassHeight = 6;
constexpr double kGroupGap = 60;
constexpr double kStub = 16;
// Even rounds sweep right and odd ones left, so this allows six of each at most.
constexpr int kOrderSweeps = 12;
constexpr int kMaxPasses = 6;

// One box's or one placeholder's place in a group's layers.
struct Node {
    int box = -1; // the group's own index; -1 for a placeholder
    int layer = 0;
    double width = 0, height = kPassHeight;
    double y = 0;
    // The same neighbour can stand here twice, when two boxes refer to each other and one of the
    // edges is reversed. It then weighs double in the means and in the crossings.
    std::vector<int> up, down; // neighbours one layer left and right
};

struct Group {
    std::vector<Point> at;                                    // the group's boxes, from its corner
    // The link is the schema's index, not one local to the group. Links that join the same two
    // boxes in the same direction get equal points.
    std::vector<std::pair<size_t, std::vector<Point>>> bends; // by link
    double width = 0, height = 0;
};

// Crossings of the lines between two neighbouring layers (counted as
// inversions of the right ends once the lines are sorted by their left).
int64_t LayerCrossings(const std::vector<int>& left, const std::vector<Node>& nodes,
                       const std::vector<int>& pos, size_t rightSize) {
    std::vector<std::pair<int, int>> lines;
    for (int n : left)
        for (int d : nodes[size_t(n)].down)
            lines.emplace_back(pos[size_t(n)], pos[size_t(d)]);
    // Lines with the same left end are sorted by their right end, so they are not counted as
    // crossing each other.
    std::sort(lines.begin(), lines.end());
    // A Fenwick tree, counted from 1, of how many lines seen so far end at each right position. It
    // keeps the count at O(log n) per line instead of comparing all pairs.
    std::vector<int64_t> tree(rightSize + 1, 0);
    int64_t crossings = 0, seen = 0;
    for (const auto& [l, r] : lines) {
        // Lines seen so far whose right end lies below this one's.
        int64_t atOrAbove = 0;
        // i & (~i + 1) is the lowest set bit, so a prefix sum from 6 reads the entries 6 and 4 and
        // then stops.
        for (size_t i = size_t(r) + 1; i > 0; i -= i & (~i + 1))
            atOrAbove += tree[i];
        // An equal right end counts as not crossing. For the lines (0,1) and (1,0) the second
        // finds one line seen and none at or above its end, which adds one crossing.
        crossings += seen - atOrAbove;
        for (size_t i = size_t(r) + 1; i <= rightSize; i += i & (~i + 1))
            ++tree[i];
        ++seen;
    }
    return crossings;
}

// Tops for a layer's nodes in their order, each as near its wish as the
// order and the gaps allow (least squares: pool adjacent violators).
void PlaceInOrder(const std::vector<int>& layer, std::vector<Node>& nodes,
                  const std::vector<double>& wish) {
    const size_t n = layer.size();
    // The top a node would have if the layer were packed from 0. Once it is subtracted from the
    // wishes, keeping the gaps only means that the values must not decrease, which is the form
    // that pooling solves.
    std::vector<double> offset(n, 0);
    for (size_t i = 1; i < n; ++i) {
        const Node& a = nodes[size_t(layer[i - 1])];
        const Node& b = nodes[size_t(layer[i])];
        // Lines may run closer together, and closer to a box, than two boxes may stand.
        const double gap = a.box < 0 || b.box < 0 ? kPassGap : kBoxGap;
        offset[i] = offset[i - 1] + a.height + gap;
    }
    // A run of nodes packed at their smallest gaps, which moves as one. Its mean is the shift that
    // costs the run the least squared distance from its wishes.
    struct Block {
        double sum;
        size_t count;
        double Mean() const { return sum / double(count); }
    };
    std::vector<Block> blocks;
    for (size_t i = 0; i < n; ++i) {
        blocks.push_back({wish[i] - offset[i], 1});
        // A merge lowers the mean of the last block, which may then conflict with the one before,
        // hence the loop. Two boxes 100 high that both wish for 0 give the values 0 and -128, pool
        // to -64 and get the tops -64 and 64.
        while (blocks.size() > 1 && blocks[blocks.size() - 2].Mean() > blocks.back().Mean()) {
            blocks[blocks.size() - 2].sum += blocks.back().sum;
            blocks[blocks.size() - 2].count += blocks.back().count;
            blocks.pop_back();
        }
    }
    size_t i = 0;
    for (const Block& b : blocks)
        for (size_t k = 0; k < b.count; ++k, ++i)
            nodes[size_t(layer[i])].y = b.Mean() + offset[i];
}

// Lays out one group of linked boxes (members: the schema's indexes).
Group LayOutGroup(const Schema& schema, const std::vector<BoxShape>& shapes,
                  const std::vector<int>& members, const std::vector<int>& local,
                  const std::vector<size_t>& groupLinks) {
    // Nodes 0 to n - 1 are the boxes. Placeholders are appended after them later, so an index
    // below n keeps meaning a box.
    const size_t n = members.size();
    std::vector<Node> nodes(n);
    for (size_t i = 0; i < n; ++i) {
        nodes[i].box = int(i);
        nodes[i].width = shapes[size_t(members[i])].width;
        nodes[i].height = shapes[size_t(members[i])].height;
    }
    // The links of the group, parent to child, each once per pair.
    struct Edge {
        int from, to;
        std::vector<size_t> links;
        bool reversed = false;
    };
    std::vector<Edge> edges;
    {
        std::vector<std::pair<std::pair<int, int>, size_t>> pairs;
        for (size_t l : groupLinks) {
            const Link& link = schema.links[l];
            const int p = local[size_t(link.parent)], c = local[size_t(link.child)];
            // A link from a box to itself is left out, since it would be a cycle that no reversal
            // breaks. It gets no bends, and Route draws it as a loop at the right side.
            if (p >= 0 && c >= 0 && p != c)
                pairs.push_back({{p, c}, l});
        }
        // Sorting brings equal pairs together, so comparing with the last edge is enough to merge
        // them.
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [pc, l] : pairs) {
            if (edges.empty() || edges.back().from != pc.first || edges.back().to != pc.second)
                edges.push_back({pc.first, pc.second, {}});
            edges.back().links.push_back(l);
        }
    }
    std::vector<std::vector<size_t>> out(n);
    for (size_t e = 0; e < edges.size(); ++e)
        out[size_t(edges[e].from)].push_back(e);

    // Cycles: a depth-first walk reverses each edge that leads back to a box
    // on its path.
    {
        // 0 is not visited, 1 is on the current path, 2 is finished. The walk keeps its own stack,
        // so a long chain of links cannot exhaust the thread's.
        std::vector<int> state(n, 0);
        std::vector<std::pair<size_t, size_t>> stack;
        for (size_t root = 0; root < n; ++root) {
            if (state[root])
                continue;
            state[root] = 1;
            stack.push_back({root, 0});
            while (!stack.empty()) {
                auto& [v, next] = stack.back();
                if (next < out[v].size()) {
                    // v and next refer into the stack, and the push below may move its storage. So
                    // next is advanced first, and neither is used after the push.
                    Edge& e = edges[out[v][next++]];
                    const size_t w = size_t(e.to);
                    // An edge to a finished box closes no cycle and keeps its direction. With A to
                    // B, B to C and C to A, the walk from A reverses the last one, which then
                    // counts as A to C.
                    if (state[w] == 1)
                        e.reversed = true;
                    else if (state[w] == 0) {
                        state[w] = 1;
                        stack.push_back({w, 0});
                    }
                } else {
                    state[v] = 2;
                    stack.pop_back();
                }
            }
            Cooperative::YieldPoint();
        }
    }
    auto tail = [&](const Edge& e) { return e.reversed ? e.to : e.from; };
    auto head = [&](const Edge& e) { return e.reversed ? e.from : e.to; };

    // Layers: one right of the furthest parent; a box with no parent then as
    // near its nearest child as it can.
    std::vector<std::vector<size_t>> outs(n), ins(n);
    // Built from tail and head, so this must come after the reversals; out above still holds the
    // original directions.
    for (size_t e = 0; e < edges.size(); ++e) {
        outs[size_t(tail(edges[e]))].push_back(e);
        ins[size_t(head(edges[e]))].push_back(e);
    }
    std::vector<size_t> order;
    {
        std::vector<size_t> missing(n);
        for (size_t v = 0; v < n; ++v) {
            missing[v] = ins[v].size();
            if (!missing[v])
                order.push_back(v);
        }
        // A topological order: a box joins once its last incoming edge is handled, so its layer is
        // final by then. The vector grows during the loop, hence the index and the fresh size
        // test. Every box gets in, because the cycles are gone.
        for (size_t i = 0; i < order.size(); ++i)
            for (size_t e : outs[order[i]]) {
                const size_t w = size_t(head(edges[e]));
                nodes[w].layer = std::max(nodes[w].layer, nodes[order[i]].layer + 1);
                if (--missing[w] == 0)
                    order.push_back(w);
            }
    }
    for (size_t i = order.size(); i-- > 0;) {
        const size_t v = order[i];
        // Moves only boxes without incoming edges. The children they look at have one, so they
        // stay put and the order of this loop cannot change the result. A parent at layer 0 whose
        // nearest child is at layer 3 moves to 2.
        if (!ins[v].empty() || outs[v].empty())
            continue;
        int nearest = INT32_MAX;
        for (size_t e : outs[v])
            nearest = std::min(nearest, nodes[size_t(head(edges[e]))].layer);
        nodes[v].layer = nearest - 1;
    }
    int lowest = INT32_MAX, highest = 0;
    for (const Node& node : nodes)
        lowest = std::min(lowest, node.layer);
    for (Node& node : nodes) {
        node.layer -= lowest;
        highest = std::max(highest, node.layer);
    }

    // Placeholders for the layers an edge crosses, the chain kept per edge
    // from its tail to its head. An edge across more than kMaxPasses layers
    // goes straight and takes no part in the ordering: deep schemas would
    // otherwise need a placeholder per layer for each of their long edges
    // (hundreds of thousands for a few thousand tables).
    std::vector<std::vector<int>> chains(edges.size());
    for (size_t e = 0; e < edges.size(); ++e) {
        int prev = tail(edges[e]);
        const int last = head(edges[e]);
        // Counts the layers strictly between the ends: layers 0 and 7 give 6 and are threaded, 0
        // and 8 give 7 and are not. A skipped edge has an empty chain, so its links get no bends.
        if (nodes[size_t(last)].layer - nodes[size_t(prev)].layer - 1 > kMaxPasses)
            continue;
        // The ends are held as indexes because push_back may move the nodes. An edge between
        // neighbouring layers skips the loop but is still entered in down and up below, so these
        // lists only ever join neighbouring layers, as LayerCrossings needs.
        for (int layer = nodes[size_t(prev)].layer + 1; layer < nodes[size_t(last)].layer;
             ++layer) {
            Node pass;
            pass.layer = layer;
            nodes.push_back(pass);
            const int id = int(nodes.size() - 1);
            chains[e].push_back(id);
            nodes[size_t(prev)].down.push_back(id);
            nodes[size_t(id)].up.push_back(prev);
            prev = id;
        }
        nodes[size_t(prev)].down.push_back(last);
        nodes[size_t(last)].up.push_back(prev);
    }

    std::vector<std::vector<int>> layers(size_t(highest) + 1);
    {
        // First order: boxes as a walk from the roots meets them.
        std::vector<int> seen(nodes.size(), 0);
        std::vector<int> queue;
        for (size_t v : order)
            if (ins[v].empty())
                queue.push_back(int(v));
        for (size_t i = 0; i < queue.size(); ++i) {
            const int v = queue[i];
            // A node can be queued several times, by its neighbours on both sides. Only its first
            // visit places it, which also ends the walk.
            if (seen[size_t(v)]++)
                continue;
            layers[size_t(nodes[size_t(v)].layer)].push_back(v);
            for (int d : nodes[size_t(v)].down)
                queue.push_back(d);
            for (int u : nodes[size_t(v)].up)
                queue.push_back(u);
        }
        // Boxes that hang on the rest only by edges too long to thread are not met by the walk.
        // Without this they would be in no layer and get no height.
        for (size_t v = 0; v < nodes.size(); ++v)
            if (!seen[v])
                layers[size_t(nodes[v].layer)].push_back(int(v));
    }
    // Each node's index within its own layer. The sweeps and the crossing count read it, so a
    // layer has to be numbered again as soon as its order changes.
    std::vector<int> pos(nodes.size());
    auto number = [&](const std::vector<int>& layer) {
        for (size_t i = 0; i < layer.size(); ++i)
            pos[size_t(layer[i])] = int(i);
    };
    for (const auto& layer : layers)
        number(layer);
    auto crossings = [&] {
        int64_t total = 0;
        for (size_t l = 0; l + 1 < layers.size(); ++l)
            total += LayerCrossings(layers[l], nodes, pos, layers[l + 1].size());
        return total;
    };

    // Order: barycentre sweeps right and left, the best order kept.
    auto sweep = [&](size_t l, bool byUp) {
        std::vector<int>& layer = layers[l];
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(layer.size());
        for (int v : layer) {
            const auto& next = byUp ? nodes[size_t(v)].up : nodes[size_t(v)].down;
            double sum = 0;
            for (int w : next)
                sum += pos[size_t(w)];
            // A node without neighbours on that side uses its current position as its key, so it
            // stays roughly where it was. Neighbours at 1 and 4 give 2.5.
            keyed.emplace_back(next.empty() ? double(pos[size_t(v)]) : sum / double(next.size()),
                               v);
        }
        // Stable, so that nodes with equal keys do not swap places from one sweep to the next.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < layer.size(); ++i)
            layer[i] = keyed[i].second;
        number(layer);
        Cooperative::YieldPoint();
    };
    int64_t best = crossings();
    std::vector<std::vector<int>> bestLayers = layers;
    for (int round = 0; round < kOrderSweeps && best > 0; ++round) {
        // A sweep to the right orders a layer by the one on its left, which was just ordered
        // itself; the first layer stays as it is. The sweep to the left mirrors this and starts at
        // the last layer but one.
        if (round % 2 == 0)
            for (size_t l = 1; l < layers.size(); ++l)
                sweep(l, true);
        else
            for (size_t l = layers.size() - 1; l-- > 0;)
                sweep(l, false);
        const int64_t now = crossings();
        // A round can also make things worse, and the next one goes on from there all the same.
        // Hence the copy of the best order, which only a strictly lower count replaces.
        if (now < best) {
            best = now;
            bestLayers = layers;
        }
    }
    layers = std::move(bestLayers);
    for (const auto& layer : layers)
        number(layer);

    // Heights: stacked first, then drawn toward the neighbours' middles.
    for (const auto& layer : layers) {
        // Equal wishes pool the whole layer into one block, packed at the smallest gaps. This
        // gives settle a valid height to read for every node.
        std::vector<double> wish(layer.size(), 0);
        PlaceInOrder(layer, nodes, wish);
    }
    auto settle = [&](size_t l, bool useUp, bool useDown) {
        const std::vector<int>& layer = layers[l];
        std::vector<double> wish(layer.size());
        for (size_t i = 0; i < layer.size(); ++i) {
            const Node& v = nodes[size_t(layer[i])];
            double sum = 0;
            size_t count = 0;
            for (const auto* next : {useUp ? &v.up : nullptr, useDown ? &v.down : nullptr})
                if (next)
                    for (int w : *next) {
                        sum += nodes[size_t(w)].y + nodes[size_t(w)].height / 2;
                        ++count;
                    }
            // The wish is a top, so half the node's own height comes off the mean of its
            // neighbours' middles. Middles at 50 and 150 and a height of 60 give 70. Without
            // neighbours on the chosen sides a node wishes to stay where it is.
            wish[i] = count ? sum / double(count) - v.height / 2 : v.y;
        }
        PlaceInOrder(layer, nodes, wish);
        Cooperative::YieldPoint();
    };
    // Each pass follows one side only, so that a position carries across all layers in one go. The
    // last pass below weighs both sides together.
    for (int round = 0; round < 3; ++round) {
        for (size_t l = 1; l < layers.size(); ++l)
            settle(l, true, false);
        for (size_t l = layers.size() - 1; l-- > 0;)
            settle(l, false, true);
    }
    for (size_t l = 0; l < layers.size(); ++l)
        settle(l, true, true);

    std::vector<double> layerX(layers.size(), 0), layerWidth(layers.size(), 0);
    // A layer is as wide as its widest box, since placeholders have no width. With a first layer
    // 120 wide the second starts at 120 + 90 = 210.
    for (size_t l = 0; l < layers.size(); ++l) {
        for (int v : layers[l])
            layerWidth[l] = std::max(layerWidth[l], nodes[size_t(v)].width);
        if (l > 0)
            layerX[l] = layerX[l - 1] + layerWidth[l - 1] + kLayerGap;
    }
    double top = 1e300;
    // PlaceInOrder may give negative tops. Subtracting the smallest one, placeholders included,
    // keeps boxes and bends of the group at 0 or more.
    for (const Node& node : nodes)
        top = std::min(top, node.y);
    Group group;
    group.at.resize(n);
    for (size_t v = 0; v < n; ++v) {
        const size_t l = size_t(nodes[v].layer);
        // Narrower boxes are centred in their layer: one of 100 in a layer of 160 stands 30 from
        // its left edge.
        group.at[v] = {layerX[l] + (layerWidth[l] - nodes[v].width) / 2, nodes[v].y - top};
        group.width = std::max(group.width, group.at[v].x + nodes[v].width);
        group.height = std::max(group.height, group.at[v].y + nodes[v].height);
    }
    for (size_t e = 0; e < edges.size(); ++e) {
        if (chains[e].empty())
            continue;
        std::vector<Point> points;
        // Straight across each layer it passes, clear of that layer's boxes.
        for (int id : chains[e]) {
            const Node& pass = nodes[size_t(id)];
            const size_t l = size_t(pass.layer);
            const double y = pass.y - top + pass.height / 2;
            // Two points at one height, on the layer's left and right edge. The line is level
            // between the boxes and changes height only in the gaps between layers.
            points.push_back({layerX[l], y});
            points.push_back({layerX[l] + layerWidth[l], y});
        }
        // A route runs from the child to the parent; the chain from the
        // edge's tail, which is the parent unless the edge was reversed.
        if (!edges[e].reversed)
            std::reverse(points.begin(), points.end());
        for (size_t l : edges[e].links)
            group.bends.emplace_back(l, points);
    }
    return group;
}

// Lays out every box of the schema from (0, 0).
Placement LayOutAll(const Schema& schema, const std::vector<BoxShape>& shapes) {
    const size_t n = schema.boxes.size();
    // Groups of linked boxes (union-find).
    std::vector<size_t> parent(n);
    std::iota(parent.begin(), parent.end(), size_t(0));
    auto root = [&](size_t v) {
        // Halves the path while climbing, which keeps later lookups short. It changes no root, so
        // the calls may come in any order.
        while (parent[v] != v)
            v = parent[v] = parent[parent[v]];
        return v;
    };
    for (const Link& l : schema.links)
        parent[root(size_t(l.child))] = root(size_t(l.parent));
    std::vector<std::vector<int>> members(n);
    std::vector<std::vector<size_t>> linksOf(n);
    for (size_t v = 0; v < n; ++v)
        members[root(v)].push_back(int(v));
    // Both ends of a link have the same root by now, so looking up the child alone finds the
    // group.
    for (size_t l = 0; l < schema.links.size(); ++l)
        linksOf[root(size_t(schema.links[l].child))].push_back(l);
    struct Members {
        std::vector<int> boxes;
        std::vector<size_t> links;
    };
    std::vector<Members> groups;
    for (size_t v = 0; v < n; ++v)
        if (!members[v].empty())
            groups.push_back({std::move(members[v]), std::move(linksOf[v])});
    // Bigger groups first; boxes linked to none after them, in their order.
    std::stable_sort(groups.begin(), groups.end(), [](const Members& a, const Members& b) {
        return a.boxes.size() > b.boxes.size();
    });

    Placement placement;
    placement.at.resize(n);
    placement.bends.resize(schema.links.size());
    // Box index to index within the current group, -1 for boxes outside it. It is reset after each
    // group by walking that group's members, which costs less than clearing all n entries for many
    // small groups.
    std::vector<int> local(n, -1);
    std::vector<Group> laidOut;
    double area = 0, widest = 0;
    for (const Members& g : groups) {
        const std::vector<int>& m = g.boxes;
        for (size_t i = 0; i < m.size(); ++i)
            local[size_t(m[i])] = int(i);
        laidOut.push_back(LayOutGroup(schema, shapes, m, local, g.links));
        for (int b : m)
            local[size_t(b)] = -1;
        Cooperative::YieldPoint();
        // The gap is counted in, so that many small groups do not make the rows too narrow.
        area += (laidOut.back().width + kGroupGap) * (laidOut.back().height + kGroupGap);
        widest = std::max(widest, laidOut.back().width);
    }
    // Rows of groups about half as high again as wide.
    const double rowWidth = std::max(widest, std::sqrt(area) * 1.5);
    double x = 0, y = 0, rowHeight = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const Group& group = laidOut[g];
        // The test for x > 0 keeps a group that opens a row from wrapping again and leaving an
        // empty row behind.
        if (x > 0 && x + group.width > rowWidth) {
            x = 0;
            y += rowHeight + kGroupGap;
            rowHeight = 0;
        }
        for (size_t i = 0; i < groups[g].boxes.size(); ++i)
            placement.at[size_t(groups[g].boxes[i])] = {x + group.at[i].x, y + group.at[i].y};
        for (const auto& [link, points] : group.bends) {
            auto& bends = placement.bends[link];
            for (const Point& p : points)
                bends.push_back({x + p.x, y + p.y});
        }
        x += group.width + kGroupGap;
        rowHeight = std::max(rowHeight, group.height);
    }
    return placement;
}

} // namespace

double Metrics::TextWidth(const std::string& text, bool bold) const {
    if (textWidth)
        return textWidth(text, bold);
    // Counts bytes, not characters, so a character stored in two bytes counts twice.
    return double(text.size()) * (bold ? 8 : 7);
}

std::vector<BoxShape> MeasureBoxes(const Schema& schema, const Metrics& metrics) {
    std::vector<BoxShape> shapes(schema.boxes.size());
    for (size_t b = 0; b < schema.boxes.size(); ++b) {
        const Box& box = schema.boxes[b];
        BoxShape& shape = shapes[b];
        const size_t count = box.columns.size();
        // At least 1, because limit - 1 below is unsigned and would wrap at 0.
        const size_t limit = size_t(std::max(1, metrics.foldAfter));
        if (count <= limit) {
            for (size_t c = 0; c < count; ++c)
                shape.rows.push_back(int(c));
        } else {
            // Keys first, then the others while they fit (one row is the
            // "+ n more").
            size_t keys = 0;
            for (const Column& c : box.columns)
                keys += c.primaryKey || c.foreignKey;
            // Twelve rows and 3 keys leave 12 - 1 - 3 = 8 others. With more keys than rows the
            // subtraction would wrap, hence the test; all keys then show and the box grows beyond
            // the limit.
            size_t others = limit - 1 > keys ? limit - 1 - keys : 0;
            for (size_t c = 0; c < count; ++c) {
                const Column& col = box.columns[c];
                if (col.primaryKey || col.foreignKey)
                    shape.rows.push_back(int(c));
                else if (others > 0) {
                    shape.rows.push_back(int(c));
                    --others;
                }
            }
            // Twenty columns of which 11 show leave 9. It is 0 when every column is a key, and
            // then no last row is added.
            shape.more = int(count - shape.rows.size());
        }
        // Looks at shown rows only, and must run before MarkRoom, which reads bothMarks.
        for (int c : shape.rows)
            shape.bothMarks = shape.bothMarks || (box.columns[size_t(c)].primaryKey &&
                                                  box.columns[size_t(c)].foreignKey);
        const double markRoom = shape.MarkRoom(metrics);
        double width = metrics.TextWidth(box.name, true) + 2 * metrics.padding;
        for (int c : shape.rows) {
            const Column& col = box.columns[size_t(c)];
            width = std::max(width, 2 * metrics.padding + markRoom +
                                        metrics.TextWidth(col.name, false) + 14 +
                                        metrics.TextWidth(col.type, false));
        }
        if (shape.more)
            width = std::max(
                width, 2 * metrics.padding + markRoom +
                           metrics.TextWidth("+ " + std::to_string(shape.more) + " more", false));
        // std::clamp needs minWidth not to exceed maxWidth. A longer text does not widen the box
        // past maxWidth, so whoever draws it has to expect text that does not fit.
        shape.width = std::ceil(std::clamp(width, metrics.minWidth, metrics.maxWidth));
        // With the default metrics 12 plain rows and 11 rows plus the "more" row both give 24 + 12
        // * 18 + 4 = 244.
        shape.height = metrics.headerHeight +
                       metrics.rowHeight * double(shape.rows.size() + (shape.more ? 1 : 0)) + 4;
        if ((b & 63) == 63)
            Cooperative::YieldPoint();
    }
    return shapes;
}

int RowOf(const BoxShape& shape, int column) {
    // In a folded box the row differs from the column: with the rows 0, 5 and 7, column 5 is in
    // row 1, and column 6 gives -1, which RowMiddle takes as the header.
    for (size_t r = 0; r < shape.rows.size(); ++r)
        if (shape.rows[r] == column)
            return int(r);
    return -1;
}

double RowMiddle(const Metrics& metrics, int row) {
    if (row < 0)
        return metrics.headerHeight / 2;
    // With the default metrics row 2 has its middle at 24 + 18 * 2.5 = 69.
    return metrics.headerHeight + metrics.rowHeight * (double(row) + 0.5);
}

Placement Layout(const Schema& schema, const std::vector<BoxShape>& shapes,
                 const std::vector<std::optional<Point>>& fixed) {
    const size_t n = schema.boxes.size();
    std::vector<bool> loose(n, true);
    bool anyFixed = false;
    // fixed may be shorter than the schema, or empty; boxes past its end count as loose.
    for (size_t i = 0; i < n && i < fixed.size(); ++i)
        if (fixed[i]) {
            loose[i] = false;
            anyFixed = true;
        }
    if (!anyFixed)
        return LayOutAll(schema, shapes);
    Placement placement;
    placement.at.resize(n);
    placement.bends.resize(schema.links.size());
    Rect around{1e300, 1e300, 0, 0};
    double right = -1e300, bottom = -1e300;
    for (size_t i = 0; i < n; ++i)
        if (!loose[i]) {
            placement.at[i] = *fixed[i];
            around.x = std::min(around.x, fixed[i]->x);
            around.y = std::min(around.y, fixed[i]->y);
            right = std::max(right, fixed[i]->x + shapes[i].width);
            bottom = std::max(bottom, fixed[i]->y + shapes[i].height);
        }
    std::vector<int> old;
    const Schema added = Subset(schema, loose, &old);
    // With every box kept there is nothing to lay out, and all links go straight because no bends
    // were computed.
    if (added.boxes.empty())
        return placement;
    std::vector<BoxShape> addedShapes;
    for (int o : old)
        addedShapes.push_back(shapes[size_t(o)]);
    const Placement sub = LayOutAll(added, addedShapes);
    // The new boxes go below every kept one.
    const Point origin{around.x, bottom + kGroupGap};
    for (size_t i = 0; i < old.size(); ++i)
        placement.at[size_t(old[i])] = {origin.x + sub.at[i].x, origin.y + sub.at[i].y};
    // Links among the new boxes keep their bends (Subset keeps their order).
    size_t subLink = 0;
    for (size_t l = 0; l < schema.links.size(); ++l) {
        const Link& link = schema.links[l];
        // Must select the same links as Subset does, or subLink falls out of step and the bends
        // land on other links. A link with a kept box at one end stays without bends.
        if (!loose[size_t(link.child)] || !loose[size_t(link.parent)])
            continue;
        for (const Point& p : sub.bends[subLink])
            placement.bends[l].push_back({origin.x + p.x, origin.y + p.y});
        ++subLink;
    }
    return placement;
}

Rect BoxRect(const std::vector<BoxShape>& shapes, const std::vector<Point>& at, size_t box) {
    return {at[box].x, at[box].y, shapes[box].width, shapes[box].height};
}

std::vector<Point> Route(const Schema& schema, const std::vector<BoxShape>& shapes,
                         const std::vector<Point>& at, const Metrics& metrics, size_t link,
                         const std::vector<Point>& bends) {
    const Link& l = schema.links[link];
    const Rect child = BoxRect(shapes, at, size_t(l.child));
    const Rect parent = BoxRect(shapes, at, size_t(l.parent));
    // Only the first column of a key picks the row, so a key of several columns is still one line.
    // A link without columns, such as a view's, ends at the header.
    const int childRow =
        l.childColumns.empty() ? -1 : RowOf(shapes[size_t(l.child)], l.childColumns.front());
    const int parentRow =
        l.parentColumns.empty() ? -1 : RowOf(shapes[size_t(l.parent)], l.parentColumns.front());
    const double yc = child.y + RowMiddle(metrics, childRow);
    const double yp = parent.y + RowMiddle(metrics, parentRow);
    std::vector<Point> points;
    if (child.x >= parent.Right() || child.Right() <= parent.x) {
        const bool parentLeft = child.x >= parent.Right();
        const double xc = parentLeft ? child.x : child.Right();
        const double xp = parentLeft ? parent.Right() : parent.x;
        // Points away from the child, and the parent's stub uses it with the opposite sign. A
        // parent whose right side is at 200 and a child at 290 get stub ends at 216 and 274.
        const double out = parentLeft ? -kStub : kStub;
        points.push_back({xc, yc});
        points.push_back({xc + out, yc});
        points.insert(points.end(), bends.begin(), bends.end());
        points.push_back({xp - out, yp});
        points.push_back({xp, yp});
    } else {
        // Boxes one above the other (or one box): out of both right sides.
        const double x = std::max(child.Right(), parent.Right()) + kStub;
        points = {{child.Right(), yc}, {x, yc}, {x, yp}, {parent.Right(), yp}};
    }
    return points;
}

Rect Bounds(const std::vector<BoxShape>& shapes, const std::vector<Point>& at,
            const std::vector<bool>& shown) {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (size_t i = 0; i < at.size(); ++i) {
        if (!shown.empty() && !shown[i])
            continue;
        left = std::min(left, at[i].x);
        top = std::min(top, at[i].y);
        right = std::max(right, at[i].x + shapes[i].width);
        bottom = std::max(bottom, at[i].y + shapes[i].height);
    }
    // With no box shown the start values are still there and left exceeds right; the result is
    // then a rectangle of zeros.
    if (left > right)
        return {};
    return {left, top, right - left, bottom - top};
}

bool Scene::ShowsLink(size_t link) const {
    const Link& l = schema.links[link];
    return Shows(size_t(l.child)) && Shows(size_t(l.parent));
}

std::vector<Point> Scene::RouteOf(size_t link, const Metrics& metrics) const {
    // A named empty vector lets both branches below give a reference, so the bends are not copied.
    // A link past the end of bends goes straight.
    static const std::vector<Point> none;
    return Route(schema, shapes, at, metrics, link, link < bends.size() ? bends[link] : none);
}

int64_t CountCrossings(const std::vector<std::vector<Point>>& routes) {
    auto cross = [](Point a, Point b, Point c, Point d) {
        auto side = [](Point p, Point q, Point r) {
            // The cross product's sign tells on which side of the line p to q the point r lies.
            // Values within 1e-9 count as on the line.
            const double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
            return v > 1e-9 ? 1 : v < -1e-9 ? -1 : 0;
        };
        const int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
        // Each segment must have the other's ends strictly on both sides. Lines that merely touch,
        // share an end or overlap do not count.
        return s1 * s2 < 0 && s3 * s4 < 0;
    };
    int64_t count = 0;
    for (size_t i = 0; i < routes.size(); ++i)
        for (size_t j = i + 1; j < routes.size(); ++j) {
            // A pair counts once however often its lines meet, and the search ends at the first
            // crossing.
            bool crossed = false;
            for (size_t a = 0; !crossed && a + 1 < routes[i].size(); ++a)
                for (size_t b = 0; !crossed && b + 1 < routes[j].size(); ++b)
                    crossed = cross(routes[i][a], routes[i][a + 1], routes[j][b], routes[j][b + 1]);
            count += crossed;
        }
    return count;
}

} // namespace Diagram
