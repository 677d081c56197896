#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "filter_options.h"

// Options from a list of box names, for instance "SELECT Comments Rev". The
// names are the statement keywords and Active, New, End, Start, Comments, All,
// Rev and NoStop (clears "Stop on full box").
inline FilterOptions Boxes(std::string_view names)
{
    FilterOptions o;
    std::istringstream words{std::string(names)};
    for (std::string w; words >> w;) {
        bool FilterOptions::*box = nullptr;
        if (w == "INSERT")
            box = &FilterOptions::InsertChk;
        else if (w == "UPDATE")
            box = &FilterOptions::UpdateChk;
        else if (w == "SELECT")
            box = &FilterOptions::SelectChk;
        else if (w == "CREATE")
            box = &FilterOptions::CreateChk;
        else if (w == "DROP")
            box = &FilterOptions::DropChk;
        else if (w == "EXEC")
            box = &FilterOptions::ExecChk;
        else if (w == "KILL")
            box = &FilterOptions::KillChk;
        else if (w == "GRANT")
            box = &FilterOptions::GrantChk;
        else if (w == "REVOKE")
            box = &FilterOptions::RevokeChk;
        else if (w == "SET")
            box = &FilterOptions::SetChk;
        else if (w == "DELETE")
            box = &FilterOptions::DeleteChk;
        else if (w == "Active")
            box = &FilterOptions::ActiveChk;
        else if (w == "New")
            box = &FilterOptions::NewChk;
        else if (w == "End")
            box = &FilterOptions::EndChk;
        else if (w == "Start")
            box = &FilterOptions::StartChk;
        else if (w == "Comments")
            box = &FilterOptions::CommentsChk;
        else if (w == "All")
            box = &FilterOptions::AllChk;
        else if (w == "Rev")
            box = &FilterOptions::RevChk;
        if (box) {
            o.*box = true;
        } else if (w == "NoStop") {
            o.ScreenStopChk = false;
        } else {
            throw std::invalid_argument("unknown box " + w);
        }
    }
    return o;
}
