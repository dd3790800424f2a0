<%

Dim Rs
Set Rs = server.CreateObject("adodb.recordset")

Set Rs = Session("Rs")

if  Rs.AbsolutePosition < Rs.RecordCount  then
    
    Rs.movenext
    Set Session("Rs") = Rs

end if
    
Response.Redirect "edit.asp"

%>
