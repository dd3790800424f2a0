<%
    Dim Rs
    Set Rs = server.CreateObject("adodb.recordset")

    Set Rs = Session("Rs")
    Rs.Requery 
    
    Response.Redirect "edit.asp"
    
    
%>
