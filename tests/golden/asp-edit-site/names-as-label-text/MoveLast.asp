<%
Dim Rs
Set Rs = server.CreateObject("adodb.recordset")

Set Rs = Session("Rs")

if rs.recordcount > 0 then
    Rs.MoveLast
end if

Set Session("Rs") = Rs

Response.redirect "edit.asp"
%>
