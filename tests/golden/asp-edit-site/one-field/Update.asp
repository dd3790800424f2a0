<%
    Dim Rs
    Set Rs = server.CreateObject("adodb.recordset")
        
    Set Rs = Session("Rs")
    Rs(0) = Request("txtfield0")
    Rs.Update 
    
    Response.Redirect "edit.asp"
    
    
%>
