#pragma once
// Polygon: a closed outline with integer vertices, knowing nothing of drawing.
//
// Layout of Points, the one invariant every operation relies on:
//   element 0 holds no coordinate; point k (numbered from 1) is stored as its
//   x at element 2k-1 and its y at element 2k. The number of points is the
//   upper bound (size - 1) divided by 2, truncated toward zero, so a polygon
//   with element 0 alone has no points. This is the array a graphics context's
//   polygon fill takes as it stands.
// The outline is closed: point 1 follows the last point and every walk wraps.
//
// Line holds two working segments (rows 1 and 2: columns 1,2 first end,
// columns 3,4 second end) and, in row 0 columns 1 and 2, the meeting point
// that GetIntersection writes. Only the segment operations touch it.
//
// Every operation is virtual, and operations that build on others call the
// virtual ones, so a subclass's version takes effect everywhere. Reading a
// point that is not in the array raises OutOfBoundsException; operations that
// raise it do so before they change anything. Coordinates are screen
// coordinates: y grows downward, "clockwise" is as seen on screen. Results
// whose integers would not fit in 64 bits are outside the contract.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Polygon {
public:
    Polygon();
    virtual ~Polygon();
    Polygon(const Polygon&) = default;
    Polygon& operator=(const Polygon&) = default;

    std::vector<int64_t> Points;
    std::array<std::array<double, 5>, 3> Line{};

    // Point list.
    virtual void AddPoint(int64_t x, int64_t y);
    virtual void InsertPoint(int64_t i, int64_t x, int64_t y);
    virtual void RemovePoint(int64_t i);
    virtual void ClearPoints();
    virtual void SwapPoints(int64_t a, int64_t b);
    virtual int64_t NumberOfPoints() const;
    virtual int64_t NextPointAfter(int64_t i) const;
    virtual int64_t PointBefore(int64_t i) const;
    virtual int64_t StepPointsAway(int64_t i, int64_t n) const;
    virtual void FlipRange(int64_t start, int64_t n);
    virtual void IterateBackward();
    virtual void IterateForward();
    virtual std::shared_ptr<Polygon> Copy() const;

    // Measures and containment.
    virtual int64_t LeftEdge() const;
    virtual int64_t RightEdge() const;
    virtual int64_t TopEdge() const;
    virtual int64_t BottomEdge() const;
    virtual int64_t XCenter() const;
    virtual int64_t YCenter() const;
    virtual double Area() const;
    virtual bool Clockwise() const;
    virtual double Ascent(int64_t i) const;
    virtual double HypoAscent(int64_t i) const;
    virtual double AngleFromCenter(int64_t i) const;
    virtual double DistanceToPoint(int64_t i, int64_t x, int64_t y) const;
    virtual int64_t ClosestPointTo(int64_t x, int64_t y) const;
    virtual bool IsWithin(int64_t x, int64_t y) const;

    // Transformations.
    virtual void MoveBy(int64_t dx, int64_t dy);
    virtual void FlipHorizontal();
    virtual void FlipVertical();
    virtual void RotateAround(int64_t cx, int64_t cy, double degrees);
    virtual void RotateAroundCenter(double degrees);
    virtual void Scale(double px, double py);
    virtual void Skew(double px, double py);

    // Range edits.
    virtual void InsertRange(int64_t index, int64_t count, int64_t x, int64_t y);
    virtual void RemoveRange(int64_t index, int64_t count);
    virtual void InsertPolygon(const Polygon* other, int64_t index, bool reversed);

    // Working segments, offsetting and clean-up.
    virtual void ShiftLine(int64_t n, int64_t d);
    virtual void GetIntersection();
    virtual bool LinesIntersect() const;
    virtual void Carve(int64_t d);
    virtual void ClearArtefacts();

    // Joining along a shared chain of points.
    virtual bool MergeWith(const Polygon* p);
    virtual std::shared_ptr<Polygon> ReturnJointEdgeWith(const Polygon* p) const;

protected:
    virtual void CommentAndVersion();
    virtual void IteratePoints(int64_t n);

    // Checked reads and writes of point k's coordinates.
    int64_t PointX(int64_t k) const;
    int64_t PointY(int64_t k) const;
    void SetPoint(int64_t k, int64_t x, int64_t y);

private:
    void CheckPoint(int64_t k) const;
    void RotateByOne();
    void RemoveRepeatsAndSpikes();
    struct Chain {
        int64_t S = 0, L = 0, E = 0;
    };
    bool FindSharedChain(const Polygon& p, int64_t nA, int64_t nB, Chain& chain) const;
};
