<%
    Dim Rs
    Set Rs = server.CreateObject("adodb.recordset")

    Set Rs = Session("Rs")
    
    Rs.MoveFirst 
    
    Rs.Move Request("pos") - 1
    
    Response.Redirect "edit.asp"
    
    
%>
