<%
    Dim Rs
    Set Rs = server.CreateObject("adodb.recordset")
        
    Set Rs = Session("Rs")
    Rs.Update 
    
    Response.Redirect "edit.asp"
    
    
%>
