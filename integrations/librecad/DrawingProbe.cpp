// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
// blockdock-librecad-probe FILE: reads a drawing with LibreCAD's own reader (libdxfrw, built from
// the same source package as the installed LibreCAD) and says whether LibreCAD can read it.
//
// LibreCAD 2.2 crashes when a plugin loads a block it cannot read (its error message there passes
// printf a "%s" without the text), and its reader may crash on a damaged file itself. So the
// plugin asks this program first, in a process of its own, and hands LibreCAD only drawings
// that read.
//
// It also turns away drawings that hold block definitions of their own: LibreCAD 2.2's
// addBlockfromFromdisk copies them with their parent still the drawing it read them into, which
// it deletes on return, and the drawing they were copied into then crashes LibreCAD when saved.
//
// Exit code: 0 the drawing reads and holds entities; 3 it reads but holds none; 4 it holds block
// definitions (their number on standard output); 2 it does not read (the reader's error on
// standard output); 1 bad arguments. A crash ends it by a signal.
#include "libdwgr.h"
#include "libdxfrw.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Counts what the reader hands over; everything else is dropped.
class Counter : public DRW_Interface {
public:
    int entities = 0;
    int blocks = 0; // definitions LibreCAD keeps: all but the model and paper space


    void addHeader(const DRW_Header*) override {}
    void addLType(const DRW_LType&) override {}
    void addLayer(const DRW_Layer&) override {}
    void addDimStyle(const DRW_Dimstyle&) override {}
    void addVport(const DRW_Vport&) override {}
    void addTextStyle(const DRW_Textstyle&) override {}
    void addAppId(const DRW_AppId&) override {}
    void addBlock(const DRW_Block& block) override
    {
        // LibreCAD's own test: characters 1 to 11 of the name, in any letter case.
        std::string space = block.name.size() > 1 ? block.name.substr(1, 11) : std::string();
        for (char& c : space)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (space != "model_space" && space != "paper_space")
            ++blocks;
    }
    void setBlock(const int) override {}
    void endBlock() override {}
    void addPoint(const DRW_Point&) override { ++entities; }
    void addLine(const DRW_Line&) override { ++entities; }
    void addRay(const DRW_Ray&) override { ++entities; }
    void addXline(const DRW_Xline&) override { ++entities; }
    void addArc(const DRW_Arc&) override { ++entities; }
    void addCircle(const DRW_Circle&) override { ++entities; }
    void addEllipse(const DRW_Ellipse&) override { ++entities; }
    void addLWPolyline(const DRW_LWPolyline&) override { ++entities; }
    void addPolyline(const DRW_Polyline&) override { ++entities; }
    void addSpline(const DRW_Spline*) override { ++entities; }
    void addKnot(const DRW_Entity&) override {}
    void addInsert(const DRW_Insert&) override { ++entities; }
    void addTrace(const DRW_Trace&) override { ++entities; }
    void add3dFace(const DRW_3Dface&) override { ++entities; }
    void addSolid(const DRW_Solid&) override { ++entities; }
    void addMText(const DRW_MText&) override { ++entities; }
    void addText(const DRW_Text&) override { ++entities; }
    void addDimAlign(const DRW_DimAligned*) override { ++entities; }
    void addDimLinear(const DRW_DimLinear*) override { ++entities; }
    void addDimRadial(const DRW_DimRadial*) override { ++entities; }
    void addDimDiametric(const DRW_DimDiametric*) override { ++entities; }
    void addDimAngular(const DRW_DimAngular*) override { ++entities; }
    void addDimAngular3P(const DRW_DimAngular3p*) override { ++entities; }
    void addDimOrdinate(const DRW_DimOrdinate*) override { ++entities; }
    void addLeader(const DRW_Leader*) override { ++entities; }
    void addHatch(const DRW_Hatch*) override { ++entities; }
    void addViewport(const DRW_Viewport&) override {}
    void addImage(const DRW_Image*) override { ++entities; }
    void linkImage(const DRW_ImageDef*) override {}
    void addComment(const char*) override {}
    void addPlotSettings(const DRW_PlotSettings*) override {}
    void writeHeader(DRW_Header&) override {}
    void writeBlocks() override {}
    void writeBlockRecords() override {}
    void writeEntities() override {}
    void writeLTypes() override {}
    void writeLayers() override {}
    void writeTextstyles() override {}
    void writeVports() override {}
    void writeDimstyles() override {}
    void writeObjects() override {}
    void writeAppId() override {}
};

bool EndsWithDwg(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string suffix = path.substr(path.size() - 4);
    for (char& c : suffix)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return suffix == ".dwg";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: blockdock-librecad-probe FILE\n");
        return 1;
    }
    const std::string path = argv[1];
    Counter counter;
    bool read = false;
    int error = 0;
    // The same choice and calls as LibreCAD's own import: DWG by its file name, else DXF.
    if (EndsWithDwg(path)) {
        dwgR reader(path.c_str());
        read = reader.read(&counter, true);
        error = reader.getError();
    } else {
        dxfRW reader(path.c_str());
        read = reader.read(&counter, true);
        error = reader.getError();
    }
    if (!read) {
        std::printf("reader error %d\n", error);
        return 2;
    }
    if (counter.blocks > 0) {
        std::printf("%d block definitions\n", counter.blocks);
        return 4;
    }
    return counter.entities > 0 ? 0 : 3;
}
