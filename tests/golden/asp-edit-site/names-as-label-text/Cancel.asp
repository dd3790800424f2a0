<%
    Dim Rs
    Set Rs = server.CreateObject("adodb.recordset")
        
    Set Rs = Session("Rs")

    Rs.CancelUpdate 
    
    Response.Redirect "edit.asp"
    
    
%>
