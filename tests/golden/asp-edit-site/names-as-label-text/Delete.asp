<%
Dim Rs
Set Rs = server.CreateObject("adodb.recordset")

Set Rs = Session("Rs")

if  Rs.EOF = False or Rs.BOF = False  then

    Rs.Delete 
    Rs.MoveNext
    
    if Rs.EOF = True and Rs.BOF = False then
        Rs.MovePrevious 
    end if

end if


Set Session("Rs") = Rs

Response.redirect "edit.asp"
%>
